// One picture's job in tessarine-chart: loading the file, the mapping onto all sixteen
// palettes, the ranking and the JSON line, without the cost of starting the process.

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"
#include "cli/CommandLine.h"
#include "cli/CoreAdapter.h"
#include "cli/PictureJob.h"
#include "palette/PaletteTable.h"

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

BENCHMARK(BM_ClosestBestChart)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClosestAllCharts)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpeckleBestChart)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return tessarine::bench::RunBenchmarks<QGuiApplication>(argc, argv);
}
