/*
 * Times the closest-colour and semi-random mappings beside their plain reference versions, and
 * beside the bare surface calls that bound them from below. Each benchmark makes its own fixture
 * before the timed loop: startup palettes, a source of seeded noise and one in-memory preview per
 * palette. Both semi-random runs start their generator from the same seed, so they begin with the
 * same draws.
 */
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

// The pointers refer to elements of this object's own previews, so a copied Setup would still draw
// into the one it was copied from. Keep it in place while a span is in use.
struct Setup {
    Setup() {
        FillStartupPalettes(table);
        platform::RandomGenerator random(1);
        for (int y = 0; y < PictureSide; ++y) {
            for (int x = 0; x < PictureSide; ++x) {
                // The factor is 2^24, so a draw below 1 stays within 24 bits: 0.5 gives 8388608,
                // which is 0x800000.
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
    // Made once, outside the loop: each iteration goes on from the generator's current state
    // instead of starting again at the seed.
    platform::RandomGenerator random(2);
    for (auto _ : state) {
        benchmark::DoNotOptimize(MapSemiRandom(setup.table, setup.source, setup.span(), random));
    }
}
BENCHMARK(BM_MapSemiRandom)->Unit(benchmark::kMillisecond);

// The floor under both mappings: the 16,384 reads of the source and 16,384 preview writes
// they must make, row by row, with nothing computed in between.
void BM_SurfaceCallsOnly(benchmark::State& state) {
    Setup setup;
    // Called through the interface, as the mappings call it.
    const platform::PixelSurface* source = &setup.source;
    // Makes the pointer's value opaque to the optimiser, which could otherwise see the concrete
    // surface behind it and inline the reads.
    benchmark::DoNotOptimize(source);
    for (auto _ : state) {
        for (int p = 0; p < PaletteCount; ++p) {
            platform::PixelSurface& preview = *setup.pointers[p];
            for (int y = 0; y < PictureSide; ++y) {
                RGBValue row[PictureSide];
                for (int x = 0; x < PictureSide; ++x) {
                    row[x] = source->GetPixel(x, y);
                }
                // Forces the whole row into memory before the first write, so the read and write
                // loops cannot merge into one copy.
                benchmark::DoNotOptimize(row);
                for (int x = 0; x < PictureSide; ++x) {
                    preview.SetPixel(x, y, row[x]);
                }
            }
            preview.Refresh();
        }
    }
}
BENCHMARK(BM_SurfaceCallsOnly)->Unit(benchmark::kMillisecond);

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
