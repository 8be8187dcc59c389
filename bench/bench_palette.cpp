#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "palette/Mapping.h"
#include "palette/MappingReference.h"
#include "palette/PaletteTable.h"
#include "platform/PixelSurface.h"
#include "platform/RandomGenerator.h"
#include "tests/support/MemorySurface.h"

namespace {

using namespace tessarine;
using namespace tessarine::palette;

using tessarine::testing::MemorySurface;

struct Setup {
    Setup() {
        FillStartupPalettes(table);
        platform::RandomGenerator random(1);
        for (int y = 0; y < PictureSide; ++y) {
            for (int x = 0; x < PictureSide; ++x) {
                source.Put(x, y, static_cast<RGBValue>(random.NextUniform() * 16777216.0));
            }
        }
        for (int p = 0; p < PaletteCount; ++p) {
            pointers[p] = &previews[p];
        }
    }
    PreviewSurfaces span() const { return PreviewSurfaces(pointers); }

    PaletteTable table;
    MemorySurface source;
    std::array<MemorySurface, PaletteCount> previews;
    std::array<platform::PixelSurface*, PaletteCount> pointers{};
};

void BM_MapClosest(benchmark::State& state) {
    Setup setup;
    for (auto _ : state) {
        benchmark::DoNotOptimize(MapClosest(setup.table, setup.source, setup.span()));
    }
}
BENCHMARK(BM_MapClosest)->Unit(benchmark::kMillisecond);

void BM_MapSemiRandom(benchmark::State& state) {
    Setup setup;
    platform::RandomGenerator random(2);
    for (auto _ : state) {
        benchmark::DoNotOptimize(MapSemiRandom(setup.table, setup.source, setup.span(), random));
    }
}
BENCHMARK(BM_MapSemiRandom)->Unit(benchmark::kMillisecond);

// The plain versions, one RGBDiff per colour, for comparison.
void BM_MapClosestReference(benchmark::State& state) {
    Setup setup;
    for (auto _ : state) {
        benchmark::DoNotOptimize(MapClosestReference(setup.table, setup.source, setup.span()));
    }
}
BENCHMARK(BM_MapClosestReference)->Unit(benchmark::kMillisecond);

void BM_MapSemiRandomReference(benchmark::State& state) {
    Setup setup;
    platform::RandomGenerator random(2);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            MapSemiRandomReference(setup.table, setup.source, setup.span(), random));
    }
}
BENCHMARK(BM_MapSemiRandomReference)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
