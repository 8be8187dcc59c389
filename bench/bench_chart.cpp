// The chart as files: a whole A4 PDF (chart and copy plan), an SVG of the chart, and a
// PNG at 300 dpi, each written to a file in a temporary folder as a user would save it,
// and each into memory; the PNG also as one chart of many, in the page memory the chart
// before left; and the PNG's two steps, drawing the page and writing the drawn page, on
// their own.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>

#include <QBuffer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "bench/BenchSupport.h"
#include "chart/qt/ChartPainter.h"
#include "chart/qt/PageMemory.h"
#include "chart/qt/PngFile.h"
#include "palette/PaletteTable.h"

namespace {

using namespace tessarine;

// A chart with broad areas and scattered single cells, all fifteen colours used.
const chart::ChartDocument& sampleDocument() {
    static const chart::ChartDocument document = [] {
        palette::PaletteTable palettes;
        palette::FillStartupPalettes(palettes);
        palette::ColorChoiceTable choices;
        for (int row = 1; row <= palette::PictureSide; ++row) {
            for (int column = 1; column <= palette::PictureSide; ++column) {
                const int dx = column - 11;
                const int dy = row - 19;
                int number = 1 + ((dx * dx + dy * dy) / 40 + 7) % palette::ColorsPerPalette;
                if ((row * 31 + column * 17) % 23 == 0) {
                    number = 1 + (number + 6) % palette::ColorsPerPalette;
                }
                choices(7, column, row) = static_cast<std::int16_t>(number);
            }
        }
        return chart::MakeChartDocument(palettes, choices, 7, "Closest Color", "sample.png");
    }();
    return document;
}

void writeChart(benchmark::State& state, chart::ChartFormat format) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("chart"));
    const chart::ChartFileOptions options{.format = format, .paper = chart::PaperChoice::A4};
    for (auto _ : state) {
        if (const auto written = chart::WriteChartFile(sampleDocument(), path, options); !written) {
            state.SkipWithError(qPrintable(written.error()));
            break;
        }
    }
}

// The same into memory: the drawing and encoding alone, without the file system's part
// (the save file's sync to the disk and its rename).
void writeToMemory(benchmark::State& state, chart::ChartFormat format) {
    const chart::ChartFileOptions options{.format = format, .paper = chart::PaperChoice::A4};
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        if (const auto written = chart::WriteChart(buffer, sampleDocument(), options); !written) {
            state.SkipWithError(qPrintable(written.error()));
            break;
        }
        benchmark::DoNotOptimize(buffer.size());
    }
}

void BM_ChartPdfA4(benchmark::State& state) {
    writeChart(state, chart::ChartFormat::Pdf);
}
void BM_ChartSvg(benchmark::State& state) {
    writeChart(state, chart::ChartFormat::Svg);
}
void BM_ChartPng300Dpi(benchmark::State& state) {
    writeChart(state, chart::ChartFormat::Png);
}
void BM_ChartPdfA4InMemory(benchmark::State& state) {
    writeToMemory(state, chart::ChartFormat::Pdf);
}
void BM_ChartSvgInMemory(benchmark::State& state) {
    writeToMemory(state, chart::ChartFormat::Svg);
}
void BM_ChartPng300DpiInMemory(benchmark::State& state) {
    writeToMemory(state, chart::ChartFormat::Png);
}

// As a batch writes its charts one after another.
void BM_ChartPng300DpiInMemoryOfMany(benchmark::State& state) {
    const chart::PageMemoryReuse reuse;
    writeToMemory(state, chart::ChartFormat::Png);
}

// Argument 1: in the page memory the drawing before left, as in a batch.
void BM_ChartPageImage300Dpi(benchmark::State& state) {
    std::optional<chart::PageMemoryReuse> reuse;
    if (state.range(0) == 1) {
        reuse.emplace();
    }
    for (auto _ : state) {
        const QImage page = chart::RenderChartImage(sampleDocument(), chart::CellMarks::Numbers,
                                                    chart::DefaultDpi, chart::PaperChoice::A4);
        benchmark::DoNotOptimize(page.constBits());
    }
}

// The drawn page compressed on one thread and on the writer's own choice of threads.
void BM_ChartPngOfPageImage(benchmark::State& state) {
    const QImage page = chart::RenderChartImage(sampleDocument(), chart::CellMarks::Numbers,
                                                chart::DefaultDpi, chart::PaperChoice::A4);
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        if (const auto written = chart::WritePng(buffer, page, static_cast<int>(state.range(0)));
            !written) {
            state.SkipWithError(qPrintable(written.error()));
            break;
        }
        benchmark::DoNotOptimize(buffer.size());
        state.counters["bytes"] = static_cast<double>(buffer.size());
    }
}

BENCHMARK(BM_ChartPdfA4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartSvg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartPng300Dpi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartPdfA4InMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartSvgInMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartPng300DpiInMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartPng300DpiInMemoryOfMany)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartPageImage300Dpi)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartPngOfPageImage)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return tessarine::bench::RunBenchmarks<QGuiApplication>(argc, argv);
}
