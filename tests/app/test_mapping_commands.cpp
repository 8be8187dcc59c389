/*
 * Runs the two mapping commands of the main window, by mouse and by shortcut, and compares their
 * results with the palette tables, the plain reference mappings and known sentences. A click maps
 * the picture in box 0, fills ColorChoice and PaletteError, repaints the previews from palette 1
 * upwards and writes the recommendation into lblBest. The tests read all this back from the
 * window, so the results exist only after a click. The semi-random command also draws from the
 * program-wide generator, so a test that needs fixed draws must seed it first.
 */
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "app/frmMain.h"
#include "palette/MappingReference.h"
#include "palette/Recommendation.h"
#include "platform/RandomGenerator.h"
#include "platform/qt/PictureBox.h"
#include "tests/support/ShownMainWindow.h"

using namespace tessarine;

namespace {

enum class Button { Closest, SemiRandom };
enum class Press { Mouse, Shortcut };

// For a shortcut, the window must not hold a colour choice yet: the wait ends as soon as
// ColorChoice has a value, so on a second press it would end before the new click. The key goes to
// the window, not to the button, because the shortcut has to work wherever the focus is.
void press(frmMain& window, Button button, Press how) {
    QPushButton* target = button == Button::Closest ? window.cmdClosest : window.cmdClosestTwo;
    if (how == Press::Mouse) {
        QTest::mouseClick(target, Qt::LeftButton);
    } else {
        // Alt with the letter after the ampersand of the caption.
        QTest::keyClick(&window, button == Button::Closest ? Qt::Key_C : Qt::Key_S,
                        Qt::AltModifier);
        // The shortcut shows the button pressed for a moment before it clicks.
        QTRY_VERIFY(window.ColorChoice.has_value());
    }
}

// Preview p is stored at position p - 1, as picture box 0 is the source and is left out.
std::vector<QImage> previews(const frmMain& window) {
    std::vector<QImage> surfaces;
    for (int p = 1; p <= palette::PaletteCount; ++p) {
        surfaces.push_back(window.picTureD(p)->Surface());
    }
    return surfaces;
}

// A plain picture of 32 by 32 pixels, the size the source box shows.
QImage filled(QColor colour) {
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Records the order in which the previews are painted.
class PaintRecorder final : public QObject {
public:
    // Watches the previews but not the source box. A recorder must be created after its window and
    // go before it.
    explicit PaintRecorder(const frmMain& window) {
        for (int p = 1; p <= palette::PaletteCount; ++p) {
            window.picTureD(p)->installEventFilter(this);
        }
    }
    // Preview numbers in the order of their paint events; a box painted twice appears twice.
    std::vector<int> order;

protected:
    // Returning false passes the event on, so the box still paints itself. The cast holds because
    // the filter is installed on picture boxes alone.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            order.push_back(static_cast<platform::PictureBox*>(watched)->Index());
        }
        return false;
    }
};

} // namespace

// Qt Test carries the values of a data row as meta types, so both enums have to be declared as
// such, outside any namespace, before addColumn and QFETCH use them.
Q_DECLARE_METATYPE(Button)
Q_DECLARE_METATYPE(Press)

class TestMappingCommands : public QObject {
    Q_OBJECT

private slots:
    void eachButtonMapsEveryPreview_data();
    void eachButtonMapsEveryPreview();
    void closestColorTwiceGivesTheSameResult();
    void eachClickKeepsWhatThePlainMappingComputes();
    void plainSourcesGiveTheKnownRecommendation_data();
    void plainSourcesGiveTheKnownRecommendation();
};

// Both buttons are tried in both ways, so that a wrong caption letter fails separately from a
// wrong mapping.
void TestMappingCommands::eachButtonMapsEveryPreview_data() {
    QTest::addColumn<Button>("button");
    QTest::addColumn<Press>("how");
    QTest::newRow("Closest Color, mouse") << Button::Closest << Press::Mouse;
    QTest::newRow("Closest Color, Alt+C") << Button::Closest << Press::Shortcut;
    QTest::newRow("Semi-Random, mouse") << Button::SemiRandom << Press::Mouse;
    QTest::newRow("Semi-Random, Alt+S") << Button::SemiRandom << Press::Shortcut;
}

void TestMappingCommands::eachButtonMapsEveryPreview() {
    QFETCH(Button, button);
    QFETCH(Press, how);
    auto window = testing::ShownMainWindow();
    // Handles the paint events still pending from showing the window. Otherwise they could end up
    // in the recorder and spoil the order.
    QCoreApplication::processEvents();
    PaintRecorder recorder(*window);
    press(*window, button, how);

    // Every preview was repainted within the click, one after another, palette 1 first.
    std::vector<int> expectedOrder;
    for (int p = 1; p <= palette::PaletteCount; ++p) {
        expectedOrder.push_back(p);
    }
    // Requires exactly one paint for each preview. This has to stand before the loop below,
    // because grab() makes the box paint again and the recorder is still listening.
    QCOMPARE(recorder.order, expectedOrder);

    QVERIFY(window->ColorChoice.has_value());
    QVERIFY(window->PaletteError.has_value());
    const palette::ColorChoiceTable& choice = *window->ColorChoice;
    for (int p = 1; p <= palette::PaletteCount; ++p) {
        platform::PictureBox* preview = window->picTureD(p);
        const QImage screen = preview->grab().toImage();
        for (int r = 1; r <= 32; ++r) {
            for (int c = 1; c <= 32; ++c) {
                // The table counts from 1 and takes the column before the row. Pixel (c - 1, r -
                // 1) of the surface lies at (c, r) on the screen because of the one-pixel border:
                // for c = 1 and r = 1 these are (0, 0) and (1, 1).
                const int k = choice(p, c, r);
                QVERIFY(k >= 1 && k <= palette::ColorsPerPalette);
                const RGBValue colour = window->PaletteColors(p, k);
                QCOMPARE(preview->GetPixel(c - 1, r - 1), colour);
                QCOMPARE(screen.pixel(c, r), platform::ToQRgb(colour));
            }
        }
    }
    // Works out the recommendation again from the errors the window kept, so the sentence and the
    // stored list must agree.
    const palette::PalettePair pair = palette::BestPalettes(*window->PaletteError);
    QVERIFY(pair.best != pair.second);
    QCOMPARE(window->lblBest->text(), QStringLiteral("I think the most accurate palette would be "
                                                     "%1 or %2.")
                                          .arg(pair.best)
                                          .arg(pair.second));
}

void TestMappingCommands::closestColorTwiceGivesTheSameResult() {
    auto window = testing::ShownMainWindow();
    QTest::mouseClick(window->cmdClosest, Qt::LeftButton);
    // The results are copied out now, because the next clicks overwrite those in the window.
    const std::vector<QImage> first = previews(*window);
    const palette::ColorChoiceTable choice = *window->ColorChoice;
    const palette::PaletteErrorList errors = *window->PaletteError;
    const QString sentence = window->lblBest->text();
    // A semi-random run in between changes the previews; the next closest run restores them.
    QTest::mouseClick(window->cmdClosestTwo, Qt::LeftButton);
    QTest::mouseClick(window->cmdClosest, Qt::LeftButton);
    QVERIFY(previews(*window) == first);
    QVERIFY(*window->ColorChoice == choice);
    QVERIFY(*window->PaletteError == errors);
    QCOMPARE(window->lblBest->text(), sentence);
}

void TestMappingCommands::eachClickKeepsWhatThePlainMappingComputes() {
    auto window = testing::ShownMainWindow();
    // Null entries throughout: the plain mapping gets no box to draw in, and its tables can be
    // compared without touching the window's previews.
    const std::array<platform::PixelSurface*, palette::PaletteCount> noPreviews{};
    // Uses the window's own palettes and source box, so a difference can only come from the
    // mapping itself.
    const palette::MappingResult closest =
        palette::MapClosestReference(window->PaletteColors, *window->picTureD(0), noPreviews);
    QTest::mouseClick(window->cmdClosest, Qt::LeftButton);
    QVERIFY(*window->ColorChoice == closest.ColorChoice);
    QVERIFY(*window->PaletteError == closest.PaletteError);

    // The semi-random command draws from the program's generator, seeded here so that the
    // plain mapping can make the same draws in the same order.
    constexpr std::uint64_t Seed = 2001;
    platform::RandomGenerator random(Seed);
    const palette::MappingResult semi = palette::MapSemiRandomReference(
        window->PaletteColors, *window->picTureD(0), noPreviews, random);
    // Seeded after the window was built, because loading the window reseeds this generator, and
    // directly before the click, so that no other draw comes in between.
    platform::ProgramRandom().Seed(Seed);
    QTest::mouseClick(window->cmdClosestTwo, Qt::LeftButton);
    QVERIFY(*window->ColorChoice == semi.ColorChoice);
    QVERIFY(*window->PaletteError == semi.PaletteError);
    QCOMPARE(window->lblBest->text(), QString::fromStdString(palette::RecommendationSentence(
                                          palette::BestPalettes(semi.PaletteError))));

    // The next click draws on from where this one stopped: another speckle.
    QTest::mouseClick(window->cmdClosestTwo, Qt::LeftButton);
    // The window is not seeded again, so the draws are new ones and at least one choice must
    // differ from the first run.
    QVERIFY(!(*window->ColorChoice == semi.ColorChoice));
}

// Both rows also pin down how ties are settled: the lower palette number wins. For black, palettes
// 14, 15 and 16 match equally well, and the sentence names 14 and 15.
void TestMappingCommands::plainSourcesGiveTheKnownRecommendation_data() {
    QTest::addColumn<QColor>("source");
    QTest::addColumn<QString>("sentence");
    // White: palette 2 holds pure white; palette 1 is the first of those whose nearest
    // colour to white is (253, 254, 254).
    QTest::newRow("white") << QColor(255, 255, 255)
                           << "I think the most accurate palette would be 2 or 1.";
    // Black: palettes 14, 15 and 16 hold pure black.
    QTest::newRow("black") << QColor(0, 0, 0)
                           << "I think the most accurate palette would be 14 or 15.";
}

void TestMappingCommands::plainSourcesGiveTheKnownRecommendation() {
    QFETCH(QColor, source);
    QFETCH(QString, sentence);
    auto window = testing::ShownMainWindow();
    // Replaces the built-in picture before the click, since the command maps whatever the source
    // box holds at that time.
    window->picTureD(0)->SetPicture(filled(source));
    QTest::mouseClick(window->cmdClosest, Qt::LeftButton);
    QCOMPARE(window->lblBest->text(), sentence);
    // The whole sentence fits the label's box.
    const QRect needed = window->lblBest->fontMetrics().boundingRect(
        window->lblBest->contentsRect(), Qt::AlignHCenter | Qt::TextWordWrap, sentence);
    // Checks height as well as width: wrapped text that is too long grows downwards, out of the
    // box.
    QVERIFY(window->lblBest->contentsRect().contains(needed));
}

QTEST_MAIN(TestMappingCommands)
#include "test_mapping_commands.moc"
