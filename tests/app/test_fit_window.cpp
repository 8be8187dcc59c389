#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include "app/CommandLine.h"
#include "app/FitWindow.h"
#include "app/PictureSelector.h"
#include "app/frmMain.h"
#include "picture/qt/PictureFit.h"
#include "platform/qt/PictureBox.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/ShownMainWindow.h"
#include "tests/support/FixtureFiles.h"

using namespace tessarine;
using namespace tessarine::testing;

namespace {

// A photo-like picture: smooth colours that differ everywhere, so any shift shows.
QImage photo(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, qRgb((x * 255) / width, (y * 255) / height, ((x + y) * 3) % 256));
        }
    }
    return image;
}

QByteArray damagedJpeg() {
    return QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00garbage", 19);
}

QImage surfaceOf(const frmMain& window) {
    return window.picTureD(0)->Surface().convertToFormat(QImage::Format_RGB32);
}

QRgb backOf(const frmMain& window) {
    return window.picTureD(0)->BackColor().rgb();
}

// Opens the source picture's right-click menu and hands its command texts to the caller,
// then triggers the one named (if any).
QStringList useSourceMenu(frmMain& window, const QString& command) {
    QObject scope;
    QStringList texts;
    WhenShown<QMenu>(&scope, [&](QMenu* menu) {
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            texts.append(action->text().remove(u'&'));
            if (action->text().remove(u'&') == command) {
                chosen = action;
            }
        }
        if (chosen == nullptr) {
            menu->close();
            return;
        }
        // A click on the command, as the user gives it.
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                          menu->actionGeometry(chosen).center());
    });
    platform::PictureBox* box = window.picTureD(0);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), box->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(box, &event);
    QTest::qWait(50);
    return texts;
}

// The message the file dialog's way of loading shows for the file.
QString messageThroughTheDialog(const QString& path) {
    QObject scope;
    frmMain window;
    QString message;
    WhenShown<QFileDialog>(&scope,
                           [path](QFileDialog* dialog) { TypeNameAndAccept(dialog, path); });
    WhenShown<QMessageBox>(&scope, [&](QMessageBox* box) {
        message = box->text();
        box->accept();
    });
    QTest::mouseClick(window.picTureD(0), Qt::LeftButton);
    return message;
}

void dropFile(frmMain& window, const QString& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const QPointF at(100, 100);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
}

} // namespace

class TestFitWindow : public QObject {
    Q_OBJECT

private slots:
    void sourceMenuOffersOpenAndFit();
    void hintNamesTheCommandForPicturesNotThirtyTwo();
    void okPutsTheResultIntoTheSourceBox();
    void cancelChangesNothing();
    void builtInPictureFitsAsItIs();
    void draggingAndKeysMoveAndResizeTheSquare();
    void modesGiveTheirResults();
    void droppedFileLoadsAsThroughTheDialog();
    void droppedBadFileSaysWhatTheDialogSays();
    void tooLongPathIsNamedAndThePictureStays();
    void commandLineIsRead_data();
    void commandLineIsRead();
    void namedBadFileSaysWhatTheDialogSays();
    void programAnswersHelpVersionAndWrongOptions();
};

void TestFitWindow::sourceMenuOffersOpenAndFit() {
    auto window = ShownMainWindow();
    QObject scope;
    bool dialogOpened = false;
    WhenShown<QFileDialog>(&scope, [&](QFileDialog* dialog) {
        dialogOpened = true;
        dialog->reject();
    });
    const QStringList commands = useSourceMenu(*window, QStringLiteral("Open Picture..."));
    // The menu carries the job's undo and redo and other commands too; these two stand
    // together, Open first.
    const qsizetype open = commands.indexOf(QStringLiteral("Open Picture..."));
    QVERIFY(open >= 0);
    QCOMPARE(commands.value(open + 1), QStringLiteral("Fit Picture to 32 x 32..."));
    QTRY_VERIFY(dialogOpened);
    QVERIFY(window->FileDialog != nullptr);
}

void TestFitWindow::hintNamesTheCommandForPicturesNotThirtyTwo() {
    QTemporaryDir folder;
    frmMain window;
    const QString clickTip = window.picTureD(0)->toolTip();
    QVERIFY(!clickTip.contains(QStringLiteral("Fit Picture")));
    QVERIFY(window.LoadSourcePictureFile(saved(folder, QStringLiteral("wide.png"), photo(40, 37))));
    const QString hint = window.picTureD(0)->toolTip();
    QVERIFY2(hint.contains(QStringLiteral("40 x 37")) &&
                 hint.contains(QStringLiteral("\"Fit Picture to 32 x 32...\"")),
             qPrintable(hint));
    QVERIFY(
        window.LoadSourcePictureFile(saved(folder, QStringLiteral("exact.png"), photo(32, 32))));
    QCOMPARE(window.picTureD(0)->toolTip(), clickTip);
}

void TestFitWindow::okPutsTheResultIntoTheSourceBox() {
    QTemporaryDir folder;
    auto window = ShownMainWindow();
    const QString path = saved(folder, QStringLiteral("photo.png"), photo(720, 477));
    QVERIFY(window->LoadSourcePictureFile(path));
    window->cmdClosest_Click();
    const auto choicesBefore = window->ColorChoice;

    QObject scope;
    // Enter in the picture takes the result.
    WhenShown<FitWindow>(&scope,
                         [](FitWindow* fit) { QTest::keyClick(fit->Selector(), Qt::Key_Return); });
    useSourceMenu(*window, QStringLiteral("Fit Picture to 32 x 32..."));
    QTRY_VERIFY(!window->picTureD(0)->toolTip().contains(QStringLiteral("Fit Picture")));

    const QImage expected = picture::FitPicture(picture::LoadForFit(path).picture,
                                                picture::FitMode::Fill, backOf(*window));
    QCOMPARE(surfaceOf(*window), expected);
    QCOMPARE(window->SourceFileName, path);
    // The mappings read the fitted picture.
    window->cmdClosest_Click();
    QVERIFY(window->ColorChoice != choicesBefore);
}

void TestFitWindow::cancelChangesNothing() {
    QTemporaryDir folder;
    frmMain window;
    const QString path = saved(folder, QStringLiteral("photo.png"), photo(720, 477));
    QVERIFY(window.LoadSourcePictureFile(path));
    const QImage before = surfaceOf(window);
    const QString hint = window.picTureD(0)->toolTip();
    QObject scope;
    WhenShown<FitWindow>(&scope, [](FitWindow* fit) {
        fit->SetMode(picture::FitMode::Stretch);
        QTest::keyClick(fit->Selector(), Qt::Key_Escape);
    });
    window.FitSourcePicture();
    QCOMPARE(surfaceOf(window), before);
    QCOMPARE(window.picTureD(0)->toolTip(), hint);
    QCOMPARE(window.SourceFileName, path);
}

void TestFitWindow::builtInPictureFitsAsItIs() {
    frmMain window;
    const QImage builtIn = surfaceOf(window);
    QObject scope;
    QSize shownSize;
    WhenShown<FitWindow>(&scope, [&](FitWindow* fit) {
        shownSize = fit->Result().size();
        fit->accept();
    });
    window.FitSourcePicture();
    QCOMPARE(shownSize, QSize(32, 32));
    // A 32 x 32 picture filled into 32 x 32 is itself.
    QCOMPARE(surfaceOf(window), builtIn);
    QVERIFY(window.SourceFileName.isEmpty());
}

void TestFitWindow::draggingAndKeysMoveAndResizeTheSquare() {
    const QImage picture = photo(720, 477);
    const QRgb back = 0xFF204060;
    FitWindow fit(picture, picture.size(), QStringLiteral("photo.png"), back);
    fit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fit));
    PictureSelector* selector = fit.Selector();
    // The centred square at first, and its result.
    QCOMPARE(fit.Selection(), QRectF(121.5, 0, 477, 477));
    QCOMPARE(fit.Result(), picture::FitPicture(picture, picture::FitMode::Fill, back));

    // Shrink it from its top-left corner, then drag it by its middle.
    const QPoint corner = selector->WidgetPoint(QPointF(121.5, 0)).toPoint();
    QTest::mousePress(selector, Qt::LeftButton, Qt::NoModifier, corner);
    QTest::mouseMove(selector, selector->WidgetPoint(QPointF(321.5, 200)).toPoint());
    QTest::mouseRelease(selector, Qt::LeftButton, Qt::NoModifier,
                        selector->WidgetPoint(QPointF(321.5, 200)).toPoint());
    QRectF square = fit.Selection();
    QVERIFY2(std::abs(square.width() - 277) < 3 && std::abs(square.right() - 598.5) < 0.01,
             qPrintable(QStringLiteral("%1 %2").arg(square.width()).arg(square.right())));
    QCOMPARE(fit.Result(), picture::FitPicture(picture, picture::FitMode::Fill, back, square));

    const QPoint middle = selector->WidgetPoint(square.center()).toPoint();
    const QPoint moved = middle - QPoint(60, 40);
    QTest::mousePress(selector, Qt::LeftButton, Qt::NoModifier, middle);
    QTest::mouseMove(selector, moved);
    QTest::mouseRelease(selector, Qt::LeftButton, Qt::NoModifier, moved);
    const QRectF dragged = fit.Selection();
    QCOMPARE(dragged.size(), square.size());
    QVERIFY(dragged.left() < square.left() - 50 && dragged.top() < square.top() - 30);
    // The result follows the drag at once, from the square as it is now.
    QCOMPARE(fit.Result(), picture::FitPicture(picture, picture::FitMode::Fill, back, dragged));

    // Arrow keys move by one result pixel; + and - resize about the centre.
    selector->setFocus();
    const double step = dragged.width() / 32;
    QTest::keyClick(selector, Qt::Key_Right);
    QCOMPARE(fit.Selection().left(), dragged.left() + step);
    QTest::keyClick(selector, Qt::Key_Down);
    QCOMPARE(fit.Selection().top(), dragged.top() + step);
    const QPointF centre = fit.Selection().center();
    QTest::keyClick(selector, Qt::Key_Minus);
    QVERIFY(fit.Selection().width() < dragged.width());
    QVERIFY(std::abs(fit.Selection().center().x() - centre.x()) < 1e-6);
    const double smaller = fit.Selection().width();
    QTest::keyClick(selector, Qt::Key_Plus);
    QVERIFY(fit.Selection().width() > smaller);
    QVERIFY(std::abs(fit.Selection().center().x() - centre.x()) < 1e-6);
    QCOMPARE(fit.Result(),
             picture::FitPicture(picture, picture::FitMode::Fill, back, fit.Selection()));
    // The square never leaves the picture.
    for (int i = 0; i < 200; ++i) {
        QTest::keyClick(selector, Qt::Key_Left, Qt::ShiftModifier);
    }
    QCOMPARE(fit.Selection().left(), 0.0);
}

void TestFitWindow::modesGiveTheirResults() {
    const QImage picture = photo(720, 477);
    const QRgb back = 0xFF204060;
    FitWindow fit(picture, picture.size(), QStringLiteral("photo.png"), back);
    fit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fit));
    for (picture::FitMode mode :
         {picture::FitMode::Fit, picture::FitMode::Stretch, picture::FitMode::Fill}) {
        auto* button =
            fit.findChild<QRadioButton*>(QStringLiteral("fitMode%1").arg(static_cast<int>(mode)));
        QVERIFY(button != nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(fit.Mode(), mode);
        QCOMPARE(fit.Result(), picture::FitPicture(picture, mode, back, fit.Selection()));
        QCOMPARE(fit.Selector()->SelectionEnabled(), mode == picture::FitMode::Fill);
        const auto* actual = fit.findChild<QLabel*>(QStringLiteral("fitResult1x"));
        const auto* enlarged = fit.findChild<QLabel*>(QStringLiteral("fitResult8x"));
        QCOMPARE(actual->pixmap().toImage().convertToFormat(QImage::Format_RGB32), fit.Result());
        const QImage big = enlarged->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(big.size(), QSize(256, 256));
        QCOMPARE(big.pixel(8 * 5 + 7, 8 * 9), fit.Result().pixel(5, 9));
    }
    // Fit leaves the back colour above and below the photo.
    fit.SetMode(picture::FitMode::Fit);
    QCOMPARE(fit.Result().pixel(16, 0), back);
}

void TestFitWindow::droppedFileLoadsAsThroughTheDialog() {
    QTemporaryDir folder;
    frmMain window;
    const QImage picture = photo(40, 40);
    const QString path = saved(folder, QStringLiteral("dropped.png"), picture);
    dropFile(window, path);
    QCOMPARE(surfaceOf(window), picture::SourceBoxPicture(picture, backOf(window)));
    QCOMPARE(window.SourceFileName, path);
}

void TestFitWindow::droppedBadFileSaysWhatTheDialogSays() {
    QTemporaryDir folder;
    const QString bad = written(folder, QStringLiteral("broken.jpg"), damagedJpeg());
    const QString expected = messageThroughTheDialog(bad);
    QVERIFY(expected.contains(QStringLiteral("damaged")));

    frmMain window;
    const QImage before = surfaceOf(window);
    QObject scope;
    QString message;
    WhenShown<QMessageBox>(&scope, [&](QMessageBox* box) {
        message = box->text();
        box->accept();
    });
    dropFile(window, bad);
    QCOMPARE(message, expected);
    QCOMPARE(surfaceOf(window), before);
    QVERIFY(window.SourceFileName.isEmpty());
}

void TestFitWindow::tooLongPathIsNamedAndThePictureStays() {
    QTemporaryDir folder;
    frmMain window;
    const QString good = saved(folder, QStringLiteral("good.png"), photo(32, 32));
    QVERIFY(window.LoadSourcePictureFile(good));
    const QImage before = surfaceOf(window);
    // 256 bytes and more do not fit the dialog's 255-byte buffer with its NUL. The file
    // exists, in folders of ordinary name lengths.
    QString deep = folder.path();
    for (int level = 0; level < 3; ++level) {
        deep += QStringLiteral("/") + QString(80, QChar(u'a' + level));
    }
    QVERIFY(QDir().mkpath(deep));
    const QString longPath = deep + QStringLiteral("/picture.png");
    QVERIFY(photo(40, 40).save(longPath));
    QVERIFY(longPath.toUtf8().size() >= 256);
    QObject scope;
    WhenShown<QFileDialog>(&scope,
                           [&](QFileDialog* dialog) { TypeNameAndAccept(dialog, longPath); });
    QString message;
    int messages = 0;
    WhenShown<QMessageBox>(&scope, [&](QMessageBox* box) {
        message = box->text();
        ++messages;
        box->accept();
    });
    QTest::mouseClick(window.picTureD(0), Qt::LeftButton);
    QVERIFY2(message.contains(longPath) &&
                 message.contains(QStringLiteral("%1 bytes").arg(longPath.toUtf8().size())) &&
                 message.contains(QStringLiteral("at most 254 bytes")),
             qPrintable(message));
    QVERIFY(!message.contains(QStringLiteral("missing")));
    QCOMPARE(surfaceOf(window), before);
    QCOMPARE(window.SourceFileName, good);
}

void TestFitWindow::commandLineIsRead_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("starts");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<bool>("error");
    QTest::newRow("nothing") << QStringList{"tessarine"} << true << 0 << QString() << false;
    QTest::newRow("a picture") << QStringList{"tessarine", "cat.jpg"} << true << 0 << "cat.jpg"
                               << false;
    QTest::newRow("help") << QStringList{"tessarine", "--help"} << false << 0 << QString() << false;
    QTest::newRow("version") << QStringList{"tessarine", "--version"} << false << 0 << QString()
                             << false;
    QTest::newRow("unknown option")
        << QStringList{"tessarine", "--bogus"} << false << 2 << QString() << true;
    QTest::newRow("two pictures") << QStringList{"tessarine", "a.jpg", "b.jpg"} << false << 2
                                  << QString() << true;
}

void TestFitWindow::commandLineIsRead() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, starts);
    QFETCH(int, status);
    QFETCH(QString, picture);
    QFETCH(bool, error);
    const CommandLine command = ParseCommandLine(arguments);
    QCOMPARE(command.next == CommandLine::Next::Start, starts);
    QCOMPARE(command.exitStatus, status);
    QCOMPARE(command.picture, picture);
    QCOMPARE(command.textIsError, error);
    if (error) {
        QVERIFY(command.text.contains(QStringLiteral("Usage:")));
    }
}

void TestFitWindow::namedBadFileSaysWhatTheDialogSays() {
    QTemporaryDir folder;
    const QString bad = written(folder, QStringLiteral("broken.jpg"), damagedJpeg());
    const QString expected = messageThroughTheDialog(bad);
    frmMain window;
    const QImage builtIn = surfaceOf(window);
    QObject scope;
    QString message;
    WhenShown<QMessageBox>(&scope, [&](QMessageBox* box) {
        message = box->text();
        box->accept();
    });
    ApplyCommandLine(window, ParseCommandLine({QStringLiteral("tessarine"), bad}));
    QCOMPARE(message, expected);
    QCOMPARE(surfaceOf(window), builtIn);

    const QString good = saved(folder, QStringLiteral("good.png"), photo(32, 32));
    ApplyCommandLine(window, ParseCommandLine({QStringLiteral("tessarine"), good}));
    QCOMPARE(surfaceOf(window), photo(32, 32));
}

void TestFitWindow::programAnswersHelpVersionAndWrongOptions() {
    struct Case {
        QStringList arguments;
        int status;
        const char* out;
        const char* err;
    };
    // No display is needed for any of these.
    const Case cases[] = {
        {{"--help"}, 0, "Usage:", ""},
        {{"--version"}, 0, "tessarine ", ""},
        {{"--bogus"}, 2, "", "Usage:"},
    };
    for (const Case& c : cases) {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.remove(QStringLiteral("DISPLAY"));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(TESSARINE_PROGRAM), c.arguments);
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), c.status);
        const QString out = QString::fromLocal8Bit(program.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(program.readAllStandardError());
        QVERIFY2(out.contains(QString::fromLatin1(c.out)), qPrintable(out));
        QVERIFY2(err.contains(QString::fromLatin1(c.err)), qPrintable(err));
        if (c.status != 0) {
            QVERIFY(out.isEmpty());
        }
    }
}

QTEST_MAIN(TestFitWindow)
#include "test_fit_window.moc"
