// The chart from the click to the painted window: a first build (the window and its 1039
// labels created), a rebuild of the open window, and a repaint alone.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include "bench/BenchSupport.h"
#include "template/TemplateBuilder.h"
#include "template/frmTemplate.h"

namespace {

using namespace tessarine;

constexpr templates::SettingsTexts DefaultTexts{"12", "7", "2", "30", "30", "30"};

struct Tables {
    palette::PaletteTable palettes;
    palette::ColorChoiceTable choices;

    Tables() {
        palette::FillStartupPalettes(palettes);
        for (int p = 1; p <= palette::PaletteCount; ++p) {
            for (int row = 1; row <= palette::PictureSide; ++row) {
                for (int column = 1; column <= palette::PictureSide; ++column) {
                    // Stays within 1..15: palette 5 at column 1, row 1 gives 15 % 15 = 0, hence
                    // colour 1, and column 2 gives 22 % 15 = 7, hence colour 8. Cells side by side
                    // always differ, and going from palette 5 to 9 changes the number of every
                    // cell.
                    choices(p, column, row) =
                        static_cast<std::int16_t>(1 + (column * 7 + row * 3 + p) % 15);
                }
            }
        }
    }
};

// Filled on the first call and shared by all later builds, which only read it.
const Tables& tables() {
    static const Tables instance;
    return instance;
}

// The host lives only for this call, while the window stays reachable through Existing(). The
// reference holds until discardChart deletes that window.
frmTemplate& buildChart(int palette) {
    frmTemplateHost host;
    templates::BuildTemplate(host, palette, DefaultTexts, {}, tables().palettes, tables().choices);
    return *frmTemplate::Existing();
}

// Paints the whole window the way a screen update does, into an image that is reused.
void paintChart(frmTemplate& window, QImage& target) {
    // A new image is allocated only when the window's size has changed, so repeated paints mostly
    // measure the painting.
    if (target.size() != window.size()) {
        target = QImage(window.size(), QImage::Format_RGB32);
    }
    window.render(&target);
    benchmark::DoNotOptimize(target.constBits());
}

// Deleting a null pointer does nothing, so this also works before a first build. Events still
// pending are handled here, not in the next measurement.
void discardChart() {
    delete frmTemplate::Existing();
    QCoreApplication::processEvents();
}

void BM_FirstBuildPainted(benchmark::State& state) {
    QImage target;
    for (auto _ : state) {
        // Removing the previous window is kept out of the time, yet it must happen in each
        // iteration or the build would find a window already open.
        state.PauseTiming();
        discardChart();
        state.ResumeTiming();
        paintChart(buildChart(5), target);
    }
    discardChart();
}
BENCHMARK(BM_FirstBuildPainted)->Unit(benchmark::kMillisecond);

void BM_RebuildPainted(benchmark::State& state) {
    QImage target;
    // Opens the window before timing starts. The loop begins with palette 5, so even its first
    // rebuild changes the palette.
    buildChart(9);
    int palette = 5;
    for (auto _ : state) {
        paintChart(buildChart(palette), target);
        palette = palette == 5 ? 9 : 5;
    }
    discardChart();
}
BENCHMARK(BM_RebuildPainted)->Unit(benchmark::kMillisecond);

void BM_RebuildOnly(benchmark::State& state) {
    buildChart(9);
    int palette = 5;
    for (auto _ : state) {
        benchmark::DoNotOptimize(&buildChart(palette));
        palette = palette == 5 ? 9 : 5;
    }
    discardChart();
}
BENCHMARK(BM_RebuildOnly)->Unit(benchmark::kMillisecond);

void BM_RepaintOnly(benchmark::State& state) {
    QImage target;
    // Built once; the reference stays good because nothing in the loop rebuilds or deletes the
    // window.
    frmTemplate& window = buildChart(5);
    for (auto _ : state) {
        paintChart(window, target);
    }
    discardChart();
}
BENCHMARK(BM_RepaintOnly)->Unit(benchmark::kMillisecond);

void BM_GrabAfterRebuild(benchmark::State& state) {
    buildChart(9);
    int palette = 5;
    for (auto _ : state) {
        // Unlike paintChart, grab() makes a new pixmap each time, so its allocation is part of the
        // result.
        benchmark::DoNotOptimize(buildChart(palette).grab());
        palette = palette == 5 ? 9 : 5;
    }
    discardChart();
}
BENCHMARK(BM_GrabAfterRebuild)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return tessarine::bench::RunBenchmarks<QApplication>(argc, argv);
}
