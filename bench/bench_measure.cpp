// The perceptual measures and the mappings built on them, on the built-in picture as the
// main window holds it: CIEDE2000 itself, the closest colour of all sixteen palettes by each
// measure, error diffusion, the scores, and the full refresh of the "Compare Palettes"
// window (all six mappings by all three measures, mapped and scored).

#include <QApplication>
#include <memory>

#include <benchmark/benchmark.h>

#include "app/CompareWindow.h"
#include "app/JobOwner.h"
#include "app/frmMain.h"
#include "bench/BenchSupport.h"
#include "palette/ColorDifference.h"
#include "palette/Mappings.h"
#include "palette/PaletteWorkers.h"
#include "palette/Score.h"
#include "platform/qt/PictureBox.h"

namespace {

using namespace tessarine;
using namespace tessarine::palette;

struct BuiltIn {
    BuiltIn() : window(std::make_unique<frmMain>()) {
        source = ReadSourcePixels(*window->picTureD(0));
    }
    std::unique_ptr<frmMain> window;
    SourcePixels source{};
    [[nodiscard]] const PaletteTable& palettes() const { return window->PaletteColors; }
};

void Ciede2000OnePair(benchmark::State& state) {
    const Lab first = ToLab(0x3C8A2F);
    const Lab second = ToLab(0x2F6A8A);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Ciede2000(first, second));
    }
}
BENCHMARK(Ciede2000OnePair);

// A score's 1024 differences of one palette, pair by pair and in one run of vector loops;
// both give the same bits.
struct ScorePairs {
    ScorePairs() {
        const BuiltIn picture;
        for (std::size_t i = 0; i < first.size(); ++i) {
            first[i] = WithChroma(ToLab(picture.source[i]));
            second[i] = WithChroma(ToLab(picture.palettes()(7, static_cast<int>(i % 15) + 1)));
        }
    }
    std::array<LabWithChroma, 1024> first{};
    std::array<LabWithChroma, 1024> second{};
    std::array<double, 1024> differences{};
};
void Ciede2000PalettePairByPair(benchmark::State& state) {
    ScorePairs pairs;
    for (auto _ : state) {
        for (std::size_t i = 0; i < pairs.first.size(); ++i) {
            pairs.differences[i] = Ciede2000(pairs.first[i], pairs.second[i]);
        }
        benchmark::DoNotOptimize(pairs.differences.data());
    }
}
BENCHMARK(Ciede2000PalettePairByPair)->Unit(benchmark::kMicrosecond);
void Ciede2000PaletteAtOnce(benchmark::State& state) {
    ScorePairs pairs;
    for (auto _ : state) {
        Ciede2000Each(pairs.first, pairs.second, pairs.differences);
        benchmark::DoNotOptimize(pairs.differences.data());
    }
}
BENCHMARK(Ciede2000PaletteAtOnce)->Unit(benchmark::kMicrosecond);

// The plain way for comparison: all fifteen colours of every palette measured, one thread.
void ClosestCiede2000PlainLoop(benchmark::State& state) {
    const BuiltIn picture;
    for (auto _ : state) {
        std::array<Lab, PictureSide * PictureSide> lab{};
        for (std::size_t i = 0; i < lab.size(); ++i) {
            lab[i] = ToLab(picture.source[i]);
        }
        int chosen = 0;
        for (int p = 1; p <= PaletteCount; ++p) {
            std::array<Lab, ColorsPerPalette> colours{};
            for (int k = 0; k < ColorsPerPalette; ++k) {
                colours[static_cast<std::size_t>(k)] = ToLab(picture.palettes()(p, k + 1));
            }
            for (const Lab& pixel : lab) {
                double least = 1e300;
                for (int k = 0; k < ColorsPerPalette; ++k) {
                    const double d = Ciede2000(pixel, colours[static_cast<std::size_t>(k)]);
                    if (d < least) {
                        least = d;
                        chosen = k;
                    }
                }
            }
        }
        benchmark::DoNotOptimize(chosen);
    }
}
BENCHMARK(ClosestCiede2000PlainLoop)->Unit(benchmark::kMillisecond);

void Map(benchmark::State& state, MappingRequest request) {
    const BuiltIn picture;
    for (auto _ : state) {
        benchmark::DoNotOptimize(MapPicture(picture.palettes(), picture.source, request));
    }
}
BENCHMARK_CAPTURE(Map, ClosestRgb, MappingRequest{Method::Closest, Metric::Rgb})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Map, ClosestCiede2000, MappingRequest{Method::Closest, Metric::Ciede2000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Map, ClosestOklab, MappingRequest{Method::Closest, Metric::Oklab})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Map, SpeckleCiede2000, MappingRequest{Method::Speckle, Metric::Ciede2000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Map, FloydSteinbergRgb, MappingRequest{Method::FloydSteinberg, Metric::Rgb})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Map, FloydSteinbergOklab, MappingRequest{Method::FloydSteinberg, Metric::Oklab})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Map, FloydSteinbergCiede2000,
                  MappingRequest{Method::FloydSteinberg, Metric::Ciede2000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Map, Bayer8Ciede2000, MappingRequest{Method::Bayer8, Metric::Ciede2000})
    ->Unit(benchmark::kMillisecond);

// The same on the calling thread alone: work started from within a worker's task stays in
// its thread.
void MapOnOneThread(benchmark::State& state, MappingRequest request) {
    const BuiltIn picture;
    for (auto _ : state) {
        ForEachTask(1, [&](int) {
            benchmark::DoNotOptimize(MapPicture(picture.palettes(), picture.source, request));
        });
    }
}
BENCHMARK_CAPTURE(MapOnOneThread, ClosestCiede2000,
                  MappingRequest{Method::Closest, Metric::Ciede2000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MapOnOneThread, FloydSteinbergRgb,
                  MappingRequest{Method::FloydSteinberg, Metric::Rgb})
    ->Unit(benchmark::kMillisecond);

void ScoreSixteenPalettes(benchmark::State& state) {
    const BuiltIn picture;
    const MappingResult result =
        MapPicture(picture.palettes(), picture.source, {Method::Closest, Metric::Ciede2000});
    for (auto _ : state) {
        benchmark::DoNotOptimize(ScorePalettes(picture.palettes(), picture.source, result));
    }
}
BENCHMARK(ScoreSixteenPalettes)->Unit(benchmark::kMillisecond);

// The window's Refresh: the source read again, eighteen mappings of sixteen palettes, their
// scores, the table and the sixteen tiles at four times.
void CompareWindowFullRefresh(benchmark::State& state) {
    const BuiltIn picture;
    picture.window->Owner().OpenCompareWindow();
    auto* compare = qobject_cast<CompareWindow*>(picture.window->Owner().CompareWindowShown());
    for (auto _ : state) {
        compare->Refresh();
    }
}
BENCHMARK(CompareWindowFullRefresh)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return tessarine::bench::RunBenchmarks<QApplication>(argc, argv);
}
