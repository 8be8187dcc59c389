// A click on a preview, through the main window, up to the chart on the screen.
#include <limits>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "app/frmMain.h"
#include "platform/qt/PictureBox.h"
#include "template/frmTemplate.h"
#include "tests/support/DesignView.h"

namespace tessarine {

using chart::LabelId;

// Each test builds its own main window, but the chart is reached through the static
// frmTemplate::Existing(), so a chart left open would carry over into the next test.
class TemplateClickTest : public QObject {
    Q_OBJECT

private:
    // Pass 1 to 16 here: index 0 is the source box, and a click on it would open a file dialog.
    static void clickPreview(frmMain& window, int palette) {
        QTest::mouseClick(window.picTureD(palette), Qt::LeftButton);
    }

private slots:
    // Qt Test calls this after every test. The chart outlives its main window, as the last test
    // shows, so destroying the window does not clear it away, and the first test needs Existing()
    // to be null.
    void cleanup() { testing::CloseDesignView(); }

    void clickBeforeAnyMappingShowsNothing() {
        frmMain window;
        window.show();
        clickPreview(window, 5);
        // Without a mapping, the click must stop before it reads any setting: both optionals are
        // still empty, not merely at their defaults.
        QCOMPARE(frmTemplate::Existing(), nullptr);
        QVERIFY(!window.CellSide.has_value());
        QVERIFY(!window.TemplateBackColor.has_value());
        // The program goes on working: a mapping runs and the next click builds.
        QTest::mouseClick(window.cmdClosest, Qt::LeftButton);
        QVERIFY(window.ColorChoice.has_value());
        clickPreview(window, 5);
        QVERIFY(frmTemplate::Existing() != nullptr);
    }

    void clickBuildsAndRebuildsTheChart() {
        frmMain window;
        window.show();
        QCOMPARE(window.PaletteColors(1, 1), 459509);
        QTest::mouseClick(window.cmdClosest, Qt::LeftButton);
        QVERIFY(window.ColorChoice.has_value());

        clickPreview(window, 5);
        // A QPointer turns null when its window is deleted, which lets the later checks tell a
        // reused chart from a replaced one.
        QPointer<frmTemplate> chart = frmTemplate::Existing();
        QVERIFY(chart);
        QVERIFY(chart->isVisible());
        QVERIFY(chart->parentWidget() == nullptr);
        QCOMPARE(chart->windowModality(), Qt::NonModal);
        QCOMPARE(window.CellSide, std::optional<double>(12));
        QCOMPARE(window.CellFontSize, std::optional<double>(7));
        QCOMPARE(window.CellBetween, std::optional<double>(2));
        // 1973790 is 0x1E1E1E, the grey (30, 30, 30).
        QCOMPARE(window.TemplateBackColor, std::optional<RGBValue>(1973790));
        QCOMPARE(chart->CellCount(), 1025);
        QCOMPARE(chart->Label(LabelId::Colors(0)).caption, QStringLiteral("Palette 5/16"));
        QCOMPARE(chart->OuterSizeTwips(), QSizeF(8646.0f, 7536.2f));
        const palette::ColorChoiceTable& choices = *window.ColorChoice;
        for (int row = 1; row <= 32; ++row) {
            for (int column = 1; column <= 32; ++column) {
                // The table takes the column before the row, while the cells are numbered row by
                // row from 1: row 2, column 1 is cell 33.
                const int n = choices(5, column, row);
                const TemplateLabel& cell = chart->Label(LabelId::Cell(32 * (row - 1) + column));
                QCOMPARE(cell.backColor, static_cast<std::uint32_t>(window.PaletteColors(5, n)));
                QCOMPARE(cell.caption, QString::number(n));
            }
        }

        // Settings are read at the click; another preview rebuilds the same window.
        window.txtCellSide->setText(QStringLiteral("20abc"));
        // Unticking the box removes the numbers, which is why the caption of cell 2 is empty after
        // the next click.
        QTest::mouseClick(window.chkNumbers, Qt::LeftButton);
        QVERIFY(!window.chkNumbers->isChecked());
        clickPreview(window, 9);
        QCOMPARE(frmTemplate::Existing(), chart.data());
        QCOMPARE(window.CellSide, std::optional<double>(20));
        // Text after the leading number is ignored, so "20abc" counts as 20. The left edge of cell
        // 2 fits 2 * (side + gap), here 2 * (20 + 2) = 44.
        QCOMPARE(chart->Label(LabelId::Cell(2)).left, 44.0f);
        QCOMPARE(chart->Label(LabelId::Cell(2)).caption, QString());
        QCOMPARE(chart->Label(LabelId::Colors(0)).caption, QStringLiteral("Palette 9/16"));
        QCOMPARE(chart->CellCount(), 1025);
        // The main window stays usable beside the chart.
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QVERIFY(window.isEnabled());
    }

    // The stored settings are the numbers as typed; only the chart's sizes are limited.
    void settingsAreStoredAsRead() {
        frmMain window;
        window.show();
        QTest::mouseClick(window.cmdClosest, Qt::LeftButton);
        window.txtCellSide->setText(QStringLiteral("1e999"));
        window.txtCellFontSize->setText(QStringLiteral("-3pt"));
        window.txtCellBetween->setText(QStringLiteral("-1"));
        clickPreview(window, 4);
        // "1e999" is beyond the range of a double and is stored as infinity. The chart limits the
        // side to 256, so cell 2 starts at 2 * (256 - 1) = 510, and the font size -3 is raised to
        // 1.
        QCOMPARE(window.CellSide, std::optional<double>(std::numeric_limits<double>::infinity()));
        QCOMPARE(window.CellFontSize, std::optional<double>(-3));
        QCOMPARE(window.CellBetween, std::optional<double>(-1));
        const frmTemplate* chart = frmTemplate::Existing();
        QVERIFY(chart != nullptr);
        QCOMPARE(chart->Label(LabelId::Cell(1)).width, 256.0f);
        QCOMPARE(chart->Label(LabelId::Cell(2)).left, 510.0f);
        QCOMPARE(chart->Label(LabelId::Cell(1)).fontSize, 1.0f);

        window.txtCellSide->setText(QStringLiteral("12"));
        window.txtCellFontSize->setText(QStringLiteral("7"));
        clickPreview(window, 4);
        // The gap box was not touched, so -1 still applies: 2 * (12 - 1) = 22.
        QCOMPARE(window.CellBetween, std::optional<double>(-1));
        QCOMPARE(chart->Label(LabelId::Cell(2)).left, 22.0f);
        QCOMPARE(chart->Label(LabelId::HorizLine()).width, 1.0f);
        // The expected width is a single-precision value widened to double. A plain 6995.4 would
        // differ by more than QCOMPARE tolerates for doubles.
        QCOMPARE(chart->OuterSizeTwips().width(), double{6995.4f});
    }

    void closingTheMainWindowLeavesTheChartOpen() {
        // The window lives on the heap so that the test can destroy it halfway and look at the
        // chart afterwards.
        auto* window = new frmMain;
        window->show();
        QTest::mouseClick(window->cmdClosest, Qt::LeftButton);
        clickPreview(*window, 16);
        QPointer<frmTemplate> chart = frmTemplate::Existing();
        QVERIFY(chart);
        window->close();
        delete window;
        // The pointer would be null here if the chart had been deleted along with the main window.
        QVERIFY(chart);
        QVERIFY(chart->isVisible());
        QCOMPARE(chart->Label(LabelId::Colors(0)).caption, QStringLiteral("Palette 16/16"));
    }
};

} // namespace tessarine

QTEST_MAIN(tessarine::TemplateClickTest)
#include "test_template_click.moc"
