// Tidying the charts of one picture: all sixteen palettes of a mapped picture with the
// default budget, spread over threads as the windows and tessarine-chart run it, and the
// same sixteen one after the other on one thread.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "chart/Tidy.h"
#include "palette/Mappings.h"
#include "palette/PaletteTable.h"

namespace {

using namespace tessarine;

// Smooth waves of colour with a grain of noise, like a small photograph: broad areas, and
// edges where the nearest colour flickers between two.
palette::SourcePixels photoLikeSource() {
    palette::SourcePixels source{};
    std::uint32_t state = 12345;
    for (int y = 0; y < palette::PictureSide; ++y) {
        for (int x = 0; x < palette::PictureSide; ++x) {
            state = state * 1664525u + 1013904223u;
            const int grain = static_cast<int>(state >> 28) - 8;
            const auto channel = [&](double phase) {
                const double wave = std::sin(x * 0.21 + phase) * std::cos(y * 0.17 - phase);
                return std::clamp(static_cast<int>(128 + 100 * wave) + grain, 0, 255);
            };
            source[static_cast<std::size_t>(y * palette::PictureSide + x)] =
                channel(0.0) + 256 * channel(1.3) + 65536 * channel(2.6);
        }
    }
    return source;
}

struct Picture {
    palette::PaletteTable palettes;
    palette::SourcePixels source{};
    palette::MappingResult mapping;
};

const Picture& picture() {
    static const Picture mapped = [] {
        Picture made;
        palette::FillStartupPalettes(made.palettes);
        made.source = photoLikeSource();
        made.mapping = palette::MapPicture(made.palettes, made.source, palette::MappingRequest{});
        return made;
    }();
    return mapped;
}

void BM_TidySixteenPalettes(benchmark::State& state) {
    const Picture& mapped = picture();
    for (auto _ : state) {
        benchmark::DoNotOptimize(chart::TidyMapping(
            mapped.palettes, mapped.source, mapped.mapping.ColorChoice, chart::DefaultTidyBudget));
    }
}

void BM_TidySixteenPalettesOneThread(benchmark::State& state) {
    const Picture& mapped = picture();
    for (auto _ : state) {
        const chart::SourceLab source = chart::SourceLabOf(mapped.source);
        for (int p = 1; p <= palette::PaletteCount; ++p) {
            chart::CellNumbers numbers{};
            std::array<RGBValue, palette::ColorsPerPalette> colors{};
            for (int cell = 0; cell < chart::GridCells; ++cell) {
                numbers[static_cast<std::size_t>(cell)] = mapped.mapping.ColorChoice(
                    p, cell % chart::GridSide + 1, cell / chart::GridSide + 1);
            }
            for (int k = 1; k <= palette::ColorsPerPalette; ++k) {
                colors[static_cast<std::size_t>(k - 1)] = mapped.palettes(p, k);
            }
            benchmark::DoNotOptimize(chart::TidyCells(numbers, source, chart::PaletteLabOf(colors),
                                                      chart::DefaultTidyBudget));
        }
    }
}

BENCHMARK(BM_TidySixteenPalettes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TidySixteenPalettesOneThread)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
