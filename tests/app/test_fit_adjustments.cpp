// The fit window's adjustments on the real widgets: neutral at first, a live result at
// every move of a slider, a double-click to reset, and the values as the sliders show them.
#include <QLabel>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "app/AdjustmentControls.h"
#include "app/FitWindow.h"
#include "app/frmMain.h"
#include "picture/qt/PictureFit.h"
#include "platform/qt/PictureBox.h"
#include "tests/support/ShownMainWindow.h"

using namespace tessarine;

namespace {

// A picture that is wider than high, so that fitting it has something to decide. Red grows to the
// right, green downwards, and blue repeats: pixel (45, 30) is 127, 127 and 1350 % 256 = 70.
QImage photo() {
    QImage image(90, 60, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixel(x, y, qRgb(x * 255 / 90, y * 255 / 60, (x * y) % 256));
        }
    }
    return image;
}

constexpr QRgb Back = 0xFFFFFFFF;

// The expected result before any adjustment. It takes mode and selection from the window, so it
// holds for whatever the window starts with.
QImage unadjusted(const FitWindow& window, const QImage& picture) {
    return picture::FitPicture(picture, window.Mode(), Back, window.Selection());
}

} // namespace

// The tests compare the window's result with the plain fit, or with that fit put through
// AdjustPicture, so they rest on the order of fitting first and adjusting afterwards.
class TestFitAdjustments : public QObject {
    Q_OBJECT

private slots:
    void startsNeutralWithTheResultUnchanged() {
        const QImage picture = photo();
        FitWindow window(picture, picture.size(), QStringLiteral("photo.png"), Back);
        window.show();
        QVERIFY(window.Adjustments().IsNeutral());
        QCOMPARE(window.Result(), unadjusted(window, picture));
    }

    void everyMoveOfASliderMakesTheResultAgain_data() {
        QTest::addColumn<int>("slider");
        QTest::addColumn<QString>("valueName");
        QTest::addColumn<QString>("shown");
        // Two page steps up from the middle: half a unit.
        QTest::newRow("brightness") << 0 << "adjustBrightnessValue"
                                    << "+0.50 stops";
        QTest::newRow("contrast") << 1 << "adjustContrastValue"
                                  << "0.50";
        QTest::newRow("saturation") << 2 << "adjustSaturationValue"
                                    << "0.50";
        // The gamma slider works in powers of two: half a unit gives 2 to the power of 0.5, which
        // is 1.41.
        QTest::newRow("gamma") << 3 << "adjustGammaValue"
                               << "1.41";
    }

    void everyMoveOfASliderMakesTheResultAgain() {
        QFETCH(int, slider);
        QFETCH(QString, valueName);
        QFETCH(QString, shown);
        const QImage picture = photo();
        FitWindow window(picture, picture.size(), QStringLiteral("photo.png"), Back);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSlider* control = window.AdjustmentSliders()->Slider(slider);
        control->setFocus();
        // Keys go through the slider's own handling, so the step size is tested along with the
        // result.
        QTest::keyClick(control, Qt::Key_PageUp);
        QTest::keyClick(control, Qt::Key_PageUp);
        QCOMPARE(window.AdjustmentSliders()->findChild<QLabel*>(valueName)->text(), shown);
        QVERIFY(!window.Adjustments().IsNeutral());
        const QImage expected =
            picture::AdjustPicture(unadjusted(window, picture), window.Adjustments());
        QCOMPARE(window.Result(), expected);
        // Without this, an adjustment that changed nothing would pass the comparison above.
        QVERIFY(window.Result() != unadjusted(window, picture));
        // The enlarged result shows the same.
        const QImage enlarged =
            window.findChild<QLabel*>(QStringLiteral("fitResult8x"))->pixmap().toImage();
        // At eight times the size, point (4, 4) lies in the block of result pixel (0, 0). The top
        // byte is set on both sides because the two images may differ in how they keep opacity.
        QCOMPARE(enlarged.pixel(4, 4) | 0xFF000000u, expected.pixel(0, 0) | 0xFF000000u);
    }

    void doubleClickResetsASlider() {
        const QImage picture = photo();
        FitWindow window(picture, picture.size(), QStringLiteral("photo.png"), Back);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Moves all four sliders away from their middle, so that each double-click has something
        // to reset.
        window.SetAdjustments({.brightness = 1, .contrast = -0.5, .saturation = 0.25, .gamma = 2});
        QCOMPARE(window.Adjustments().gamma, 2.0);
        for (int slider = 0; slider < 4; ++slider) {
            QSlider* control = window.AdjustmentSliders()->Slider(slider);
            QTest::mouseDClick(control, Qt::LeftButton, Qt::NoModifier, control->rect().center());
            // 0 is the middle of each slider, the neutral position.
            QCOMPARE(control->value(), 0);
        }
        QVERIFY(window.Adjustments().IsNeutral());
        QCOMPARE(window.Result(), unadjusted(window, picture));
    }

    // OK hands the adjusted result to the source box and keeps the adjustments with the
    // job's fit; fitting the same picture again starts from them.
    void theJobKeepsTheAdjustmentsOfTheFit() {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("photo.png"));
        QVERIFY(photo().save(path));
        auto window = testing::ShownMainWindow();
        window->LoadSourcePictureFile(path);
        const picture::Adjustments chosen{.brightness = 0.5, .saturation = -0.25, .gamma = 2};
        QImage shownResult;
        // FitSourcePicture does not return while its window is open. The timer is therefore
        // started before the call, and its function runs inside the modal window's own event loop.
        QTimer::singleShot(0, this, [&] {
            auto* fit = qobject_cast<FitWindow*>(QApplication::activeModalWidget());
            QVERIFY(fit != nullptr);
            QVERIFY(fit->Adjustments().IsNeutral());
            fit->SetAdjustments(chosen);
            // Taken before accept(), while the window still exists.
            shownResult = fit->Result();
            fit->accept();
        });
        window->FitSourcePicture();
        const job::SourcePicture& source = window->Session().Current().Source();
        QVERIFY(source.fit.has_value());
        QCOMPARE(source.adjustments, chosen);
        // Both images are brought to one format, so that only the pixels are compared and not the
        // way they are stored.
        QCOMPARE(window->picTureD(0)->Surface().convertToFormat(QImage::Format_RGB32),
                 shownResult.convertToFormat(QImage::Format_RGB32));

        picture::Adjustments reopened;
        QTimer::singleShot(0, this, [&] {
            auto* fit = qobject_cast<FitWindow*>(QApplication::activeModalWidget());
            QVERIFY(fit != nullptr);
            reopened = fit->Adjustments();
            // Rejected, because the second visit only reads the values the window starts with.
            fit->reject();
        });
        window->FitSourcePicture();
        QCOMPARE(reopened, chosen);
    }

    void valuesOutsideTheRangesStopAtTheirEnds() {
        const QImage picture = photo();
        FitWindow window(picture, picture.size(), QStringLiteral("photo.png"), Back);
        // Three values lie far outside their ranges and one inside. The outer ones must stop at
        // the nearest end, such as -9 at LeastContrast, while the saturation of 0.5 has to come
        // back unchanged.
        window.SetAdjustments({.brightness = 9, .contrast = -9, .saturation = 0.5, .gamma = 100});
        const picture::Adjustments now = window.Adjustments();
        QCOMPARE(now.brightness, picture::MostBrightness);
        QCOMPARE(now.contrast, picture::LeastContrast);
        QCOMPARE(now.saturation, 0.5);
        QCOMPARE(now.gamma, picture::MostGamma);
    }
};

QTEST_MAIN(TestFitAdjustments)
#include "test_fit_adjustments.moc"
