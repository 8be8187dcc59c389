// The whole "&Closest Color" command as the user sees it: the click on a shown main window,
// the mapping of all sixteen palettes with a synchronous repaint of each preview, the
// recommendation and the label. Runs on the offscreen platform unless another is set.

#include <QApplication>
#include <memory>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QWindow>

#include <benchmark/benchmark.h>

#include "app/frmMain.h"
#include "bench/BenchSupport.h"
#include "platform/qt/PictureBox.h"

namespace {

std::unique_ptr<tessarine::frmMain> shownWindow() {
    auto window = std::make_unique<tessarine::frmMain>();
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->show();
    // Wait (at most five seconds) until the platform has put the window on its screen.
    constexpr qint64 ExposeTimeoutMilliseconds = 5000;
    QElapsedTimer waited;
    waited.start();
    while (!window->windowHandle()->isExposed()) {
        if (waited.elapsed() > ExposeTimeoutMilliseconds) {
            qFatal("the main window was not shown");
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return window;
}

void ClosestColorClick(benchmark::State& state) {
    auto window = shownWindow();
    for (auto _ : state) {
        window->cmdClosest->click();
    }
    benchmark::DoNotOptimize(window->PaletteError);
}
BENCHMARK(ClosestColorClick)->Unit(benchmark::kMicrosecond);

void SemiRandomClick(benchmark::State& state) {
    auto window = shownWindow();
    for (auto _ : state) {
        window->cmdClosestTwo->click();
    }
    benchmark::DoNotOptimize(window->PaletteError);
}
BENCHMARK(SemiRandomClick)->Unit(benchmark::kMicrosecond);

// Taking a mapping back and making it again: each iteration is one undo and one redo, each
// of which brings back the colour numbers, the errors, the sixteen previews with their
// repaints and the sentence.
void UndoAndRedoMapping(benchmark::State& state) {
    auto window = shownWindow();
    window->cmdClosest->click();
    window->cmdClosestTwo->click();
    tessarine::job::JobHistory& history = window->Session().UndoStack();
    for (auto _ : state) {
        history.undo();
        history.redo();
    }
    benchmark::DoNotOptimize(window->PaletteError);
}
BENCHMARK(UndoAndRedoMapping)->Unit(benchmark::kMicrosecond);

// The sixteen synchronous repaints alone, the part of a click that the window adds.
void SixteenPreviewRepaints(benchmark::State& state) {
    auto window = shownWindow();
    for (auto _ : state) {
        for (int p = 1; p <= 16; ++p) {
            window->picTureD(p)->Refresh();
        }
    }
}
BENCHMARK(SixteenPreviewRepaints)->Unit(benchmark::kMicrosecond);

// The pixel traffic of one mapping: 16,384 reads of the source and 16,384 preview writes.
void PixelTraffic(benchmark::State& state) {
    auto window = shownWindow();
    tessarine::platform::PixelSurface& source = *window->picTureD(0);
    for (auto _ : state) {
        for (int p = 1; p <= 16; ++p) {
            tessarine::platform::PixelSurface& preview = *window->picTureD(p);
            for (int y = 0; y < 32; ++y) {
                for (int x = 0; x < 32; ++x) {
                    preview.SetPixel(x, y, source.GetPixel(x, y));
                }
            }
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(PixelTraffic)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return tessarine::bench::RunBenchmarks<QApplication>(argc, argv);
}
