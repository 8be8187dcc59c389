// The Edit Chart window: one painted cell, and a fill of all 1024 cells, each from the
// click to the painted editor, Design View and preview of the palette (the chart's
// figures included, which follow once the events waiting are handled).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QtTest>

#include "app/JobOwner.h"
#include "app/frmMain.h"
#include "bench/BenchSupport.h"
#include "editor/ChartGridView.h"
#include "editor/EditChartWindow.h"
#include "job/JobCommands.h"
#include "template/frmTemplate.h"

namespace {

using namespace tessarine;
using editor::EditChartWindow;

constexpr int Edited = 7;

// The main window after a mapping, with the Design View and the editor of one palette open.
struct OpenEditor {
    frmMain main;
    EditChartWindow* editor = nullptr;

    explicit OpenEditor(bool designView = true) {
        main.setAttribute(Qt::WA_DeleteOnClose, false);
        main.Owner().on_question = [](const QString&) { return true; };
        main.show();
        main.cmdClosest_Click();
        if (designView) {
            main.picTureD_Click(Edited);
        }
        editor = EditChartWindow::Open(main.SharedSession(), Edited);
        QCoreApplication::processEvents();
    }
    ~OpenEditor() {
        delete editor;
        delete frmTemplate::Existing();
        QCoreApplication::processEvents();
    }
    void click(editor::Cell cell) {
        editor::ChartGridView& grid = editor->Grid();
        const QPoint at = grid.CellRect(cell).center();
        QTest::mousePress(&grid, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(&grid, Qt::LeftButton, Qt::NoModifier, at);
        // The paints the changes asked for, and the figures.
        QCoreApplication::processEvents();
    }
};

// One cell painted with the pencil, in a colour other than the last one's.
void paintOneCell(benchmark::State& state, bool withDesignView) {
    OpenEditor open(withDesignView);
    open.editor->SetTool(EditChartWindow::Tool::Pencil);
    int colour = 4;
    for (auto _ : state) {
        // Choosing the colour is no part of the click.
        state.PauseTiming();
        colour = colour == 4 ? 5 : 4;
        open.editor->SetCurrentColour(colour);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        open.click({12, 17});
    }
}

void BM_OnePaintedCell(benchmark::State& state) {
    paintOneCell(state, true);
}
BENCHMARK(BM_OnePaintedCell)->Unit(benchmark::kMicrosecond);

// The same without a Design View: the editor and the preview alone.
void BM_OnePaintedCellNoDesignView(benchmark::State& state) {
    paintOneCell(state, false);
}
BENCHMARK(BM_OnePaintedCellNoDesignView)->Unit(benchmark::kMicrosecond);

void BM_FillOfAllCells(benchmark::State& state) {
    OpenEditor open;
    // One colour everywhere, so that each fill changes all 1024 cells.
    std::vector<std::pair<int, int>> everywhere;
    for (int cell = 0; cell < chart::GridCells; ++cell) {
        everywhere.emplace_back(cell, 4);
    }
    job::JobSession& session = open.main.Session();
    session.Do(std::make_unique<job::CellsCommand>(
        Edited, job::CellChanges(*session.Current().Charts(), Edited, everywhere), "Fill"));
    open.editor->SetTool(EditChartWindow::Tool::Fill);
    int colour = 4;
    for (auto _ : state) {
        // Choosing the colour is no part of the click.
        state.PauseTiming();
        colour = colour == 4 ? 5 : 4;
        open.editor->SetCurrentColour(colour);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        open.click({16, 16});
    }
}
BENCHMARK(BM_FillOfAllCells)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return tessarine::bench::RunBenchmarks<QApplication>(argc, argv);
}
