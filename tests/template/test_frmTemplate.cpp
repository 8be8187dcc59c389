#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "palette/Color.h"
#include "platform/RandomGenerator.h"
#include "template/TemplateBuilder.h"
#include "template/frmTemplate.h"
#include "tests/support/DesignView.h"
#include "tests/template/ChartFixtures.h"

namespace tessarine {
namespace {

using chart::LabelId;

constexpr chart::SettingsTexts DefaultTexts{"12", "7", "2", "30", "30", "30"};
constexpr RGBValue Red = 0x0000FF;

QRgb rgbOf(RGBValue value) {
    return qRgb(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// The colour the next RandomColor() of the program's generator will give, without
// drawing it.
RGBValue nextRandomColor() {
    platform::RandomGenerator copy = platform::ProgramRandom();
    return palette::RandomColor(copy);
}

// The window's scroll bars, horizontal first, or nothing where it has none.
std::pair<QScrollBar*, QScrollBar*> scrollBarsOf(const QWidget& window) {
    std::pair<QScrollBar*, QScrollBar*> bars{nullptr, nullptr};
    for (QScrollBar* bar : window.findChildren<QScrollBar*>()) {
        (bar->orientation() == Qt::Horizontal ? bars.first : bars.second) = bar;
    }
    return bars;
}

bool anyScrollBarShown(const QWidget& window) {
    const auto [across, down] = scrollBarsOf(window);
    return (across != nullptr && across->isVisible()) || (down != nullptr && down->isVisible());
}

QPoint centreOf(const TemplateLabel& label) {
    return QPoint(static_cast<int>(label.left + label.width / 2),
                  static_cast<int>(label.top + label.height / 2));
}

} // namespace

class FrmTemplateTest : public QObject {
    Q_OBJECT

private:
    palette::PaletteTable palettes = chart::testing::MakePalettes();
    palette::ColorChoiceTable choices = chart::testing::MakeChoices();

    frmTemplate& build(int palette, const chart::SettingsTexts& texts = DefaultTexts,
                       chart::ChartOptions options = {}) {
        frmTemplateHost host;
        const auto settings =
            chart::BuildTemplate(host, palette, texts, options, palettes, choices);
        if (!settings) {
            qFatal("the build refused a complete fixture");
        }
        frmTemplate* window = frmTemplate::Existing();
        if (window == nullptr) {
            qFatal("the build left no window");
        }
        return *window;
    }

private slots:
    void cleanup() { testing::CloseDesignView(); }

    void designValues() {
        frmTemplate window;
        QCOMPARE(window.windowTitle(), QStringLiteral("Design View"));
        QVERIFY(window.parentWidget() == nullptr);
        QVERIFY(window.testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(window.size(), QSize(672, 559));
        QCOMPARE(window.BackColor(), 0);
        QCOMPARE(window.CellCount(), 1);
        QCOMPARE(window.ColorsCount(), 1);
        QCOMPARE(window.PictureLeft(), 448.0f);
        QCOMPARE(window.PictureTop(), 400.0f);
        QCOMPARE(window.PictureHeight(), 34.0f);
        QCOMPARE(window.PictureSurface().size(), QSize(32, 32));

        struct Design {
            LabelId label;
            float left, top, width, height;
            bool visible;
        };
        const Design designs[] = {
            {LabelId::VertLine(), 536, 416, 9, 65, true},
            {LabelId::HorizLine(), 448, 472, 81, 9, true},
            {LabelId::Colors(0), 192, 504, 57, 17, true},
            {LabelId::Cell(0), 160, 504, 25, 25, false},
        };
        for (const Design& design : designs) {
            const TemplateLabel& label = window.Label(design.label);
            QCOMPARE(label.left, design.left);
            QCOMPARE(label.top, design.top);
            QCOMPARE(label.width, design.width);
            QCOMPARE(label.height, design.height);
            QCOMPARE(label.visible, design.visible);
            QCOMPARE(label.fontSize, 6.75f);
        }
        QCOMPARE(window.Label(LabelId::VertLine()).backColor, std::uint32_t{Red});
        QCOMPARE(window.Label(LabelId::HorizLine()).backColor, std::uint32_t{Red});
        QVERIFY(window.Label(LabelId::Colors(0)).border);
        QCOMPARE(window.Label(LabelId::Colors(0)).backColor, 0x80000005u);
        QCOMPARE(window.Label(LabelId::Colors(0)).foreColor, 0x80000008u);
    }

    void labelsHoldSinglePrecisionGeometry() {
        frmTemplate window;
        window.CreateLabel(chart::LabelArray::Cell, 1);
        QCOMPARE(window.CellCount(), 2);
        QVERIFY(!window.Label(LabelId::Cell(1)).visible);
        for (const float value : {0.1f, 12.3456789f, -3.75f, 1e-7f, 16383.99f}) {
            window.SetLeft(LabelId::Cell(1), value);
            window.SetTop(LabelId::Cell(1), value * 2);
            window.SetWidth(LabelId::Cell(1), value * 3);
            window.SetHeight(LabelId::Cell(1), value * 4);
            QCOMPARE(window.Left(LabelId::Cell(1)), value);
            QCOMPARE(window.Top(LabelId::Cell(1)), value * 2);
            QCOMPARE(window.Width(LabelId::Cell(1)), value * 3);
            QCOMPARE(window.Height(LabelId::Cell(1)), value * 4);
        }
        // An element that does not exist takes no writes and reads as nothing.
        window.SetLeft(LabelId::Cell(7), 5);
        QCOMPARE(window.Left(LabelId::Cell(7)), 0.0f);
        QCOMPARE(window.CellCount(), 2);
    }

    void buildShowsTheWorkedExample() {
        frmTemplate& window = build(5);
        QVERIFY(window.isVisible());
        QCOMPARE(window.CellCount(), 1025);
        QCOMPARE(window.ColorsCount(), 16);
        QCOMPARE(window.BackColor(), 1973790);
        QCOMPARE(window.Label(LabelId::Cell(1024)).left, 448.0f);
        QCOMPARE(window.Label(LabelId::Colors(0)).caption, QStringLiteral("Palette 5/16"));
        QCOMPARE(window.OuterSizeTwips(), QSizeF(8646.0f, 7536.2f));
        // 8646 and 7536.2 twips at 15 a pixel, frame included.
        QCOMPARE(window.frameGeometry().size(), QSize(576, 502));
        QCOMPARE(window.PictureSurface().pixel(31, 31), rgbOf(palettes(5, choices(5, 32, 32))));
    }

    void paintedChart() {
        frmTemplate& window = build(5);
        const QImage shot = window.grab().toImage();
        QCOMPARE(shot.size(), window.size());
        // A margin and a gap between cells show the back colour.
        QCOMPARE(shot.pixel(5, 5), rgbOf(1973790));
        QCOMPARE(shot.pixel(27, 20), rgbOf(1973790));
        // A cell's corner shows its colour; the bars lie above the cells they overlap.
        QCOMPARE(shot.pixel(14, 25), rgbOf(palettes(5, choices(5, 1, 1))));
        QCOMPARE(shot.pixel(235, 20), rgbOf(Red));
        QCOMPARE(shot.pixel(20, 235), rgbOf(Red));
        // The small picture's surface sits inside its one-pixel border.
        QCOMPARE(shot.pixel(491, 427), rgbOf(palettes(5, choices(5, 1, 1))));
        QCOMPARE(shot.pixel(491 + 31, 427 + 31), rgbOf(palettes(5, choices(5, 32, 32))));

        // With numbers on, some pixels of each cell are drawn in the number colour; with
        // numbers off, none differ from the cell's colour.
        const auto markedPixels = [](const QImage& image, const TemplateLabel& cell) {
            int marked = 0;
            const QRgb back = rgbOf(static_cast<RGBValue>(cell.backColor));
            for (int y = 0; y < static_cast<int>(cell.height); ++y) {
                for (int x = 0; x < static_cast<int>(cell.width); ++x) {
                    marked += image.pixel(static_cast<int>(cell.left) + x,
                                          static_cast<int>(cell.top) + y) != back;
                }
            }
            return marked;
        };
        const TemplateLabel cell = window.Label(LabelId::Cell(100));
        QVERIFY(markedPixels(shot, cell) > 0);
        build(5, DefaultTexts, {chart::Numbers::Off, chart::Quarters::Off});
        QCOMPARE(markedPixels(window.grab().toImage(), cell), 0);
    }

    // The painted chart is kept between paints; painting at another pixel ratio, or after
    // a change, paints it anew, and every paint shows the chart as it is now.
    void paintsWhatItHoldsAtEveryPixelRatio() {
        frmTemplate& window = build(5);
        const TemplateLabel& cell = window.Label(LabelId::Cell(1));
        const QPoint corner(static_cast<int>(cell.left), static_cast<int>(cell.top));
        for (const qreal ratio : {2.0, 1.0, 1.5}) {
            QImage target((QSizeF(window.size()) * ratio).toSize(), QImage::Format_RGB32);
            target.setDevicePixelRatio(ratio);
            window.render(&target);
            const auto at = [&](QPoint point) {
                return target.pixel((QPointF(point) * ratio).toPoint() + QPoint(1, 1));
            };
            QCOMPARE(at(corner), rgbOf(static_cast<RGBValue>(cell.backColor)));
            QCOMPARE(at(QPoint(5, 5)), rgbOf(1973790));
        }
        // A cell recoloured and the back colour changed: the next paint shows both.
        window.SetBackColor(LabelId::Cell(1), Red);
        window.SetBackColor(0x00FF00);
        const QImage shot = window.grab().toImage();
        QCOMPARE(shot.pixel(corner + QPoint(1, 1)), rgbOf(Red));
        QCOMPARE(shot.pixel(5, 5), rgbOf(0x00FF00));
    }

    void doubleClicks() {
        frmTemplate& window = build(5);
        const TemplateLabel cellBefore = window.Label(LabelId::Cell(1));

        // The background: only the back colour changes.
        platform::ProgramRandom().Seed(7);
        RGBValue expected = nextRandomColor();
        QTest::mouseDClick(&window, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(window.BackColor(), expected);
        QCOMPARE(window.Label(LabelId::VertLine()).backColor, std::uint32_t{Red});
        QCOMPARE(window.Label(LabelId::Cell(1)).backColor, cellBefore.backColor);
        QCOMPARE(window.grab().toImage().pixel(5, 5), rgbOf(expected));

        // Either bar: one colour for both, the back colour untouched.
        const RGBValue back = window.BackColor();
        // Points on lblHorizLine (the upright bar) and on lblVertLine, off their crossing.
        for (const QPoint onBar : {QPoint(236, 100), QPoint(100, 236)}) {
            expected = nextRandomColor();
            QTest::mouseDClick(&window, Qt::LeftButton, {}, onBar);
            QCOMPARE(window.Label(LabelId::VertLine()).backColor,
                     static_cast<std::uint32_t>(expected));
            QCOMPARE(window.Label(LabelId::HorizLine()).backColor,
                     static_cast<std::uint32_t>(expected));
            QCOMPARE(window.BackColor(), back);
        }

        // A cell, a legend label, the caption label and the picture: nothing changes and
        // nothing is drawn from the generator.
        const RGBValue bars = static_cast<RGBValue>(window.Label(LabelId::VertLine()).backColor);
        const RGBValue next = nextRandomColor();
        const QPoint places[] = {
            centreOf(window.Label(LabelId::Cell(1))), centreOf(window.Label(LabelId::Colors(7))),
            QPoint(500, 20),  // the caption label, above the first legend label
            QPoint(500, 440), // the picture
        };
        for (const QPoint& place : places) {
            QTest::mouseDClick(&window, Qt::LeftButton, {}, place);
            QCOMPARE(window.BackColor(), back);
            QCOMPARE(window.Label(LabelId::VertLine()).backColor, static_cast<std::uint32_t>(bars));
            QCOMPARE(window.Label(LabelId::Cell(1)).backColor, cellBefore.backColor);
        }
        QCOMPARE(nextRandomColor(), next);

        // A label covers the pixels from its left up to, not including, left + width: the
        // pixel just right of cell 1 (x 26) is the gap, and x 239, just right of the
        // upright bar (235 + 4), belongs to a cell of column 17.
        const TemplateLabel cell17 = window.Label(LabelId::Cell(17));
        QTest::mouseDClick(&window, Qt::LeftButton, {}, QPoint(239, 100));
        QCOMPARE(window.Label(LabelId::VertLine()).backColor, static_cast<std::uint32_t>(bars));
        QCOMPARE(window.Label(LabelId::Cell(17)).backColor, cell17.backColor);
        QCOMPARE(window.BackColor(), back);
        QCOMPARE(nextRandomColor(), next);
        QTest::mouseDClick(&window, Qt::LeftButton, {}, QPoint(26, 20));
        QCOMPARE(window.BackColor(), next);
        QCOMPARE(window.Label(LabelId::Cell(1)).backColor, cellBefore.backColor);
        // Likewise x 524, just right of the picture (490 + 34).
        const RGBValue afterPicture = nextRandomColor();
        QTest::mouseDClick(&window, Qt::LeftButton, {}, QPoint(524, 440));
        QCOMPARE(window.BackColor(), afterPicture);

        // A rebuild restores the back colour and keeps the bars' colour.
        build(9);
        QCOMPARE(window.BackColor(), 1973790);
        QCOMPARE(window.Label(LabelId::HorizLine()).backColor, static_cast<std::uint32_t>(bars));
        QCOMPARE(window.grab().toImage().pixel(235, 20), rgbOf(bars));
    }

    void doubleClicksTakeTheLeftButtonOnly() {
        frmTemplate& window = build(5);
        platform::ProgramRandom().Seed(3);
        const RGBValue next = nextRandomColor();
        const RGBValue back = window.BackColor();
        for (const Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
            // The background and a bar.
            for (const QPoint place : {QPoint(5, 5), QPoint(236, 100)}) {
                QTest::mouseDClick(&window, button, {}, place);
                QCOMPARE(window.BackColor(), back);
                QCOMPARE(window.Label(LabelId::VertLine()).backColor, std::uint32_t{Red});
                QCOMPARE(window.Label(LabelId::HorizLine()).backColor, std::uint32_t{Red});
            }
        }
        QCOMPARE(nextRandomColor(), next);
        QTest::mouseDClick(&window, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(window.BackColor(), next);
    }

    void rebuildReusesAndCloseStartsAfresh() {
        frmTemplate& first = build(5);
        QPointer<frmTemplate> firstPointer(&first);
        platform::ProgramRandom().Seed(11);
        const RGBValue picked = nextRandomColor();
        QVERIFY(picked != Red);
        QTest::mouseDClick(&first, Qt::LeftButton, {}, QPoint(236, 100));
        QCOMPARE(first.Label(LabelId::HorizLine()).backColor, static_cast<std::uint32_t>(picked));
        frmTemplate& again = build(9);
        QCOMPARE(&again, &first);
        QCOMPARE(again.CellCount(), 1025);
        QCOMPARE(again.Label(LabelId::Cell(1)).backColor,
                 static_cast<std::uint32_t>(palettes(9, choices(9, 1, 1))));

        // The close box discards the window; even before its deletion has run, the next
        // build makes a new one.
        first.close();
        QCOMPARE(frmTemplate::Existing(), nullptr);
        frmTemplate& fresh = build(16);
        QVERIFY(&fresh != firstPointer.data());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(firstPointer.isNull());
        QCOMPARE(frmTemplate::Existing(), &fresh);
        QCOMPARE(fresh.CellCount(), 1025);
        QCOMPARE(fresh.ColorsCount(), 16);
        QCOMPARE(fresh.Label(LabelId::VertLine()).backColor, std::uint32_t{Red});
        QCOMPARE(fresh.Label(LabelId::HorizLine()).backColor, std::uint32_t{Red});
        QVERIFY(fresh.isVisible());
    }

    // The build creates the labels when the cell array holds fewer than 5 elements, and
    // otherwise takes them as there.
    void labelsAreCreatedBelowFiveCells() {
        struct Case {
            int cellsBefore;
            int cellsAfter;
            int colorsAfter;
        };
        for (const Case& c : {Case{4, 1025, 16}, Case{5, 5, 1}}) {
            frmTemplate& fresh = frmTemplate::HideInstance();
            fresh.CreateLabel(chart::LabelArray::Cell, c.cellsBefore - 1);
            QCOMPARE(fresh.CellCount(), c.cellsBefore);
            frmTemplate& built = build(5);
            QCOMPARE(&built, &fresh);
            QCOMPARE(built.CellCount(), c.cellsAfter);
            QCOMPARE(built.ColorsCount(), c.colorsAfter);
            testing::CloseDesignView();
        }
    }

    void hugeSettingsStayWithinLimits() {
        frmTemplate& window = build(3, {"1e999", "99999", "1e999", "0", "0", "0"},
                                    {chart::Numbers::On, chart::Quarters::On});
        QVERIFY(window.width() <= 16384);
        QVERIFY(window.height() <= 16384);
        QCOMPARE(window.Label(LabelId::Cell(1)).fontSize, 500.0f);
        // It paints, and a sensible build afterwards brings it back to size.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        QVERIFY(!window.grab(QRect(0, 0, 64, 64)).isNull());
        build(3);
        QCOMPARE(window.frameGeometry().size(), QSize(576, 502));
    }

    // A chart larger than the screen's available area (800 x 600 on the offscreen platform)
    // gets a window of that area with the chart scrolling inside it; a chart that fits gets
    // its exact size again, with no scroll bars.
    void largeChartsScrollInsideTheAvailableArea() {
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        // A chart that fits: the window as it always was, without a scroll bar anywhere.
        QVERIFY(build(5).findChildren<QScrollBar*>().isEmpty());
        struct Case {
            chart::SettingsTexts texts;
            bool across;
            bool down;
        };
        const Case cases[] = {
            {{"30", "7", "2", "30", "30", "30"}, true, true},
            {{"999", "999", "999", "30", "30", "30"}, true, true},
            // Cells 21 pixels apart make a chart wider than the screen and not as tall.
            {{"12", "7", "9", "30", "30", "30"}, true, false},
        };
        for (const Case& c : cases) {
            frmTemplate& window = build(5, c.texts);
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QVERIFY(available.contains(window.frameGeometry()));
            const auto [across, down] = scrollBarsOf(window);
            QVERIFY(across != nullptr && down != nullptr);
            QCOMPARE(across->isVisible(), c.across);
            QCOMPARE(down->isVisible(), c.down);
            // What the window shows is the window's size, whatever the chart's.
            const QImage shot = window.grab().toImage();
            QCOMPARE(shot.size(), window.size());
            // The picture, scrolled into view, shows the result's bottom-right pixel where
            // the scroll has moved it.
            across->setValue(static_cast<int>(window.PictureLeft()) - 10);
            down->setValue(static_cast<int>(window.PictureTop()) - 10);
            const QPoint offset(across->value(), down->value());
            const QPoint lastPixel = QPoint(static_cast<int>(window.PictureLeft()) + 1 + 31,
                                            static_cast<int>(window.PictureTop()) + 1 + 31) -
                                     offset;
            QVERIFY(window.rect().contains(lastPixel));
            QCOMPARE(window.grab().toImage().pixel(lastPixel),
                     rgbOf(palettes(5, choices(5, 32, 32))));
        }

        // Scrolled, a double-click acts on the part of the chart under the pointer: on a
        // cell nothing changes, on the gap beside it the back colour does.
        frmTemplate& window = build(5, {"30", "7", "2", "30", "30", "30"});
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto [across, down] = scrollBarsOf(window);
        across->setValue(400);
        down->setValue(300);
        const QPoint offset(across->value(), down->value());
        const TemplateLabel& cell = window.Label(LabelId::Cell(32 * 10 + 14));
        const QPoint onCell = centreOf(cell) - offset;
        QVERIFY(window.rect().contains(onCell));
        QCOMPARE(window.grab().toImage().pixel(onCell),
                 rgbOf(static_cast<RGBValue>(cell.backColor)));
        platform::ProgramRandom().Seed(5);
        const RGBValue back = window.BackColor();
        QTest::mouseDClick(&window, Qt::LeftButton, {}, onCell);
        QCOMPARE(window.BackColor(), back);
        const RGBValue expected = nextRandomColor();
        const QPoint onGap =
            QPoint(static_cast<int>(cell.left + cell.width), centreOf(cell).y()) - offset;
        QTest::mouseDClick(&window, Qt::LeftButton, {}, onGap);
        QCOMPARE(window.BackColor(), expected);
        QCOMPARE(window.grab().toImage().pixel(onGap), rgbOf(expected));

        // The wheel scrolls the chart down.
        const int before = down->value();
        QWheelEvent wheel(QPointF(100, 100), window.mapToGlobal(QPointF(100, 100)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&window, &wheel);
        QVERIFY(down->value() > before);

        // Back to a chart that fits: exactly the size asked for, and no scroll bars.
        build(5);
        QCOMPARE(window.frameGeometry().size(), QSize(576, 502));
        QVERIFY(!anyScrollBarShown(window));
        QCOMPARE(window.grab().toImage().pixel(14, 25), rgbOf(palettes(5, choices(5, 1, 1))));
    }
};

} // namespace tessarine

QTEST_MAIN(tessarine::FrmTemplateTest)
#include "test_frmTemplate.moc"
