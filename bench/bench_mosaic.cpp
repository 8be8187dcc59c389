#include <benchmark/benchmark.h>

#include <QApplication>

#include "app/MosaicWindow.h"
#include "bench/BenchSupport.h"
#include "chart/Mosaic.h"
#include "palette/PaletteTable.h"
#include "platform/RandomGenerator.h"

namespace {

using namespace tessarine;

// An 8 x 8 mosaic's picture, 256 x 256 pixels: smooth areas with noise on them, as a
// photo has.
picture::PixelGrid mosaicPicture(chart::MosaicSize size) {
    picture::PixelGrid grid;
    grid.width = size.PictureSize().width;
    grid.height = size.PictureSize().height;
    platform::RandomGenerator random(3);
    for (int y = 0; y < grid.height; ++y) {
        for (int x = 0; x < grid.width; ++x) {
            const int noise = static_cast<int>(random.NextUniform() * 40.0f);
            grid.pixels.push_back(picture::PackColor((x + noise) % 256, (y + noise) % 256,
                                                     (x * y / 256 + noise) % 256));
        }
    }
    return grid;
}

// The whole mosaic mapped onto all sixteen palettes, scored and ranked on all cores.
void BM_MosaicMapAndRank(benchmark::State& state) {
    palette::PaletteTable palettes;
    palette::FillStartupPalettes(palettes);
    const chart::MosaicSize size{static_cast<int>(state.range(0)),
                                 static_cast<int>(state.range(0))};
    const picture::PixelGrid grid = mosaicPicture(size);
    palette::MappingRequest request;
    request.metric = static_cast<palette::Metric>(state.range(1));
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            chart::MakeMosaic(palettes, grid, size, request, chart::TilePaletteRule::Each));
    }
}
BENCHMARK(BM_MosaicMapAndRank)
    ->ArgNames({"side", "metric"})
    ->Args({8, static_cast<int>(palette::Metric::Rgb)})
    ->Args({8, static_cast<int>(palette::Metric::Ciede2000)})
    ->Args({8, static_cast<int>(palette::Metric::Oklab)})
    ->Args({3, static_cast<int>(palette::Metric::Rgb)})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Choosing the palettes again under the other rule, without mapping.
void BM_MosaicChooseRule(benchmark::State& state) {
    palette::PaletteTable palettes;
    palette::FillStartupPalettes(palettes);
    const chart::MosaicSize size{8, 8};
    chart::Mosaic mosaic =
        chart::MakeMosaic(palettes, mosaicPicture(size), size, {}, chart::TilePaletteRule::Each);
    bool same = false;
    for (auto _ : state) {
        same = !same;
        chart::ChooseTilePalettes(mosaic, same ? chart::TilePaletteRule::Same
                                               : chart::TilePaletteRule::Each);
        benchmark::DoNotOptimize(mosaic.tiles.front().palette);
    }
}
BENCHMARK(BM_MosaicChooseRule)->Unit(benchmark::kMicrosecond);

// The Mosaic window's preview after a change of the tiles or the mapping: the picture fitted
// again (from a picture of the fit's working size), every tile mapped, scored and ranked,
// the design charted and drawn, and the widget repainted.
void BM_MosaicWindowPreview(benchmark::State& state) {
    palette::PaletteTable palettes;
    palette::FillStartupPalettes(palettes);
    QImage photo(2048, 1536, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x) {
            line[x] = qRgb((x / 8) % 256, (y / 6) % 256, ((x + y) / 16) % 256);
        }
    }
    MosaicWindow window(photo, photo.size(), QStringLiteral("photo.jpg"), qRgb(255, 255, 255),
                        palettes, {});
    window.resize(1100, 620);
    window.show();
    window.SetTiles({static_cast<int>(state.range(0)), static_cast<int>(state.range(0))});
    for (auto _ : state) {
        window.UpdateMosaic();
        window.repaint();
    }
}
BENCHMARK(BM_MosaicWindowPreview)
    ->ArgName("side")
    ->Arg(8)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return tessarine::bench::RunBenchmarks<QApplication>(argc, argv);
}
