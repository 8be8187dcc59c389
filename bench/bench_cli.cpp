// One picture's job in tessarine-chart: loading the file, the mapping onto all sixteen
// palettes, the ranking and the JSON line, without the cost of starting the process.

#include <algorithm>
#include <random>

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"
#include "cli/BatchRun.h"
#include "cli/CommandLine.h"
#include "cli/CoreAdapter.h"
#include "cli/MemoryBudget.h"
#include "cli/PictureJob.h"
#include "palette/PaletteTable.h"
#include "palette/PaletteWorkers.h"

namespace {

using namespace tessarine;
using namespace tessarine::cli;

const QString BuiltInPicture = QStringLiteral(TESSARINE_SOURCE_DIR "/resources/builtin.jpg");

void chartBuiltInPicture(benchmark::State& state, MethodChoice method, ChartedPalettes charted) {
    RunSettings settings;
    settings.fit = FitChoice::None;
    settings.method = method;
    settings.seed = 1;
    settings.charted = charted;
    JobContext context;
    context.settings = &settings;
    palette::FillStartupPalettes(context.palettes);
    context.backColor = SourceBackColor();
    const PictureTask task{BuiltInPicture, QStringLiteral("builtin")};
    for (auto _ : state) {
        PictureOutcome outcome = ChartOnePicture(task, context);
        benchmark::DoNotOptimize(outcome.json.data());
    }
}

void BM_ClosestBestChart(benchmark::State& state) {
    chartBuiltInPicture(state, MethodChoice::Closest, ChartedPalettes::Best);
}
void BM_ClosestAllCharts(benchmark::State& state) {
    chartBuiltInPicture(state, MethodChoice::Closest, ChartedPalettes::All);
}
void BM_SpeckleBestChart(benchmark::State& state) {
    chartBuiltInPicture(state, MethodChoice::Speckle, ChartedPalettes::Best);
}

// A 32 x 32 picture with smooth areas and edges, like a small photograph: every pixel a
// colour of its own, so no score is spared by repeated colours.
QString photoLikePicture() {
    static const QString path = [] {
        static QTemporaryDir folder;
        QImage image(SourceSide, SourceSide, QImage::Format_RGB32);
        std::mt19937 random(27);
        std::uniform_int_distribution<int> noise(-12, 12);
        for (int y = 0; y < SourceSide; ++y) {
            for (int x = 0; x < SourceSide; ++x) {
                const int red = std::clamp(x * 8 + noise(random), 0, 255);
                const int green = std::clamp((x + y) * 4 + noise(random), 0, 255);
                const int blue = std::clamp(x * y / 4 + (y > 16 ? 90 : 0) + noise(random), 0, 255);
                image.setPixel(x, y, qRgb(red, green, blue));
            }
        }
        const QString file = folder.filePath(QStringLiteral("photo.png"));
        image.save(file);
        return file;
    }();
    return path;
}

// A 32 x 32 icon: a few flat colours on white, with a soft edge, as most small pictures of a
// batch are: a few dozen colours, so most of the score's differences repeat.
QString iconLikePicture() {
    static const QString path = [] {
        static QTemporaryDir folder;
        QImage image(SourceSide, SourceSide, QImage::Format_RGB32);
        for (int y = 0; y < SourceSide; ++y) {
            for (int x = 0; x < SourceSide; ++x) {
                const int dx = x - 16;
                const int dy = y - 16;
                const int distance = dx * dx + dy * dy;
                const QRgb colour = distance < 100   ? qRgb(200, 40, 60)
                                    : distance < 130 ? qRgb(228, 148, 158)
                                    : y < 6          ? qRgb(30, 90, 200)
                                                     : qRgb(255, 255, 255);
                image.setPixel(x, y, colour);
            }
        }
        const QString file = folder.filePath(QStringLiteral("icon.png"));
        image.save(file);
        return file;
    }();
    return path;
}

// What one picture of a batch costs in CPU time on all threads, as tessarine-chart runs it
// by default: fitted, mapped by closest colour, scored, ranked, its best palette charted in
// the JSON, with the palettes worked in the job's own thread as when the jobs fill every
// core. Argument 0 is a photograph-like picture, 1 an icon.
void BM_BatchPictureCpu(benchmark::State& state) {
    RunSettings settings;
    settings.fit = FitChoice::Fill;
    settings.seed = 1;
    JobContext context;
    context.settings = &settings;
    palette::FillStartupPalettes(context.palettes);
    context.backColor = SourceBackColor();
    const bool icon = state.range(0) == 1;
    const PictureTask task{icon ? iconLikePicture() : photoLikePicture(),
                           icon ? QStringLiteral("icon") : QStringLiteral("photo")};
    const palette::PaletteWorkHere here;
    for (auto _ : state) {
        PictureOutcome outcome = ChartOnePicture(task, context);
        benchmark::DoNotOptimize(outcome.json.data());
    }
    state.SetLabel(icon ? "icon" : "photograph");
}

BENCHMARK(BM_BatchPictureCpu)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime();

// One picture's sixteen 300 dpi PNG charts written into a folder, drawn on the palette
// workers as far as the memory budget lets them: the time a user waits for them.
void BM_SixteenPngCharts(benchmark::State& state) {
    QTemporaryDir folder;
    RunSettings settings;
    settings.fit = FitChoice::Fill;
    settings.charted = ChartedPalettes::All;
    settings.outDirectory = folder.path();
    settings.format = ChartFormatChoice::Png;
    MemoryBudget memory(BatchMemoryBytes);
    JobContext context;
    context.settings = &settings;
    context.memory = &memory;
    palette::FillStartupPalettes(context.palettes);
    context.backColor = SourceBackColor();
    const PictureTask task{photoLikePicture(), QStringLiteral("photo")};
    for (auto _ : state) {
        PictureOutcome outcome = ChartOnePicture(task, context);
        if (outcome.failed) {
            state.SkipWithError(qPrintable(outcome.errorLine));
            break;
        }
    }
}

BENCHMARK(BM_SixteenPngCharts)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ClosestBestChart)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClosestAllCharts)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpeckleBestChart)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return tessarine::bench::RunBenchmarks<QGuiApplication>(argc, argv);
}
