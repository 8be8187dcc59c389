// The Tidy Chart dialog on the real widgets, alone and opened from the Edit Chart window:
// the live preview and figures, the budget, and the result as one step of the undo
// history.
#include <QAction>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "app/frmMain.h"
#include "editor/ChartGridView.h"
#include "editor/EditChartWindow.h"
#include "editor/TidyDialog.h"
#include "tests/support/ShownMainWindow.h"

using namespace tessarine;

namespace {

std::array<RGBValue, palette::ColorsPerPalette> greys() {
    std::array<RGBValue, palette::ColorsPerPalette> colors{};
    for (int k = 0; k < palette::ColorsPerPalette; ++k) {
        const int level = 16 * k;
        colors[static_cast<std::size_t>(k)] = level + 256 * level + 65536 * level;
    }
    return colors;
}

// A field of colour 1 with a lone cell of 9 and a speck of two cells of 12, whose source
// pixels are all the field's colour but for the lone cell's, which is its own.
struct Sample {
    chart::CellNumbers numbers{};
    palette::SourcePixels source{};
};

Sample sample() {
    Sample made;
    made.numbers.fill(1);
    made.source.fill(greys()[0]);
    made.numbers[5 * 32 + 5] = 9;
    made.source[5 * 32 + 5] = greys()[8];
    made.numbers[20 * 32 + 10] = 12;
    made.numbers[20 * 32 + 11] = 12;
    return made;
}

} // namespace

class TestTidyDialog : public QObject {
    Q_OBJECT

private slots:
    void previewAndFiguresFollowTheBudget() {
        const Sample chart = sample();
        editor::TidyDialog dialog(chart.numbers, chart.source, greys());
        dialog.show();
        QCOMPARE(dialog.Budget(), chart::DefaultTidyBudget);
        const chart::SourceLab source = chart::SourceLabOf(chart.source);
        const chart::PaletteLab colors = chart::PaletteLabOf(greys());
        // The speck of two goes; the lone cell, true to its source, is too far from the field.
        QCOMPARE(dialog.Tidied().numbers,
                 chart::TidyCells(chart.numbers, source, colors, chart::DefaultTidyBudget).numbers);
        QCOMPARE(dialog.Tidied().tidiedCells, 2);
        QCOMPARE(dialog.Preview()->Numbers(), dialog.Tidied().numbers);
        QCOMPARE(dialog.Before().isolatedCells, 1);
        QCOMPARE(dialog.After().isolatedCells, 1);
        const auto* figures = dialog.findChild<QLabel*>(QStringLiteral("TidyFigures"));
        QVERIFY2(figures->text().contains(
                     QStringLiteral("Changes of colour along the rows: 4 \u2192 2")),
                 qPrintable(figures->text()));
        QVERIFY(figures->text().contains(QStringLiteral("Cells tidied: 2")));

        // A budget past the lone cell's rise takes it too, at once.
        const double rise = palette::Ciede2000(colors[8], colors[0]);
        dialog.BudgetBox()->setValue(std::ceil(rise) + 1);
        QCOMPARE(dialog.Tidied().tidiedCells, 3);
        QCOMPARE(dialog.After().isolatedCells, 0);
        QCOMPARE(dialog.Preview()->Numbers(), dialog.Tidied().numbers);
        QVERIFY(figures->text().contains(QStringLiteral("Isolated cells: 1 \u2192 0")));
        QVERIFY2(figures->text().contains(QStringLiteral("Mean \u0394E: %1 \u2192 %2")
                                              .arg(dialog.Before().meanDeltaE, 0, 'f', 2)
                                              .arg(dialog.After().meanDeltaE, 0, 'f', 2)),
                 qPrintable(figures->text()));
    }

    // Nothing in the dialog is laid over the preview, at the size it opens with nor when
    // something smaller is asked of it.
    void nothingCoversThePreview() {
        const Sample chart = sample();
        editor::TidyDialog dialog(chart.numbers, chart.source, greys());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        for (const QSize asked : {QSize(), QSize(300, 300)}) {
            if (asked.isValid()) {
                dialog.resize(asked);
                QCoreApplication::processEvents();
            }
            const QRect preview = dialog.Preview()->geometry();
            QVERIFY(dialog.rect().contains(preview));
            for (const QWidget* other :
                 dialog.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
                if (other != dialog.Preview() && other->isVisible()) {
                    QVERIFY2(!other->geometry().intersects(preview),
                             qPrintable(other->metaObject()->className()));
                }
            }
        }
    }

    void editChartTidiesInOneUndoStep() {
        auto window = testing::ShownMainWindow();
        QTest::mouseClick(window->cmdClosest, Qt::LeftButton);
        constexpr int Palette = 7;
        editor::EditChartWindow* edit =
            editor::EditChartWindow::Open(window->SharedSession(), Palette);
        QVERIFY(edit != nullptr);
        QVERIFY(edit->TidyAction() != nullptr);
        QVERIFY(edit->TidyAction()->isEnabled());

        job::Job& job = window->Session().Current();
        const chart::CellNumbers before = job.Chart(Palette).numbers;
        const chart::TidyOutcome expected = chart::TidyCells(
            before, chart::SourceLabOf(job.Mapping()->source),
            chart::PaletteLabOf(job.Chart(Palette).colors), chart::DefaultTidyBudget);
        QVERIFY(expected.tidiedCells > 0);
        job::JobHistory& history = window->Session().UndoStack();
        const int steps = history.count();

        bool sawDialog = false;
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<editor::TidyDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog != nullptr);
            sawDialog = true;
            QCOMPARE(dialog->Tidied().numbers, expected.numbers);
            dialog->accept();
        });
        edit->TidyAction()->trigger();
        QVERIFY(sawDialog);
        QCOMPARE(job.Chart(Palette).numbers, expected.numbers);
        QCOMPARE(history.count(), steps + 1);
        QCOMPARE(history.undoText(), QStringLiteral("Tidy"));
        QCOMPARE(edit->Grid().Numbers(), expected.numbers);

        history.undo();
        QCOMPARE(job.Chart(Palette).numbers, before);

        // Cancel leaves the chart and the history alone.
        QTimer::singleShot(0, this, [] {
            if (auto* dialog = QApplication::activeModalWidget()) {
                qobject_cast<QDialog*>(dialog)->reject();
            }
        });
        edit->TidyAction()->trigger();
        QCOMPARE(job.Chart(Palette).numbers, before);
        QCOMPARE(history.index(), steps);
        edit->close();
    }
};

QTEST_MAIN(TestTidyDialog)
#include "test_tidy_dialog.moc"
