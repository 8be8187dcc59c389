// Palette files: the table written and read in every format, and the largest file a reader
// takes, so that an import never keeps a window waiting.
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "palette/PaletteFiles.h"
#include "palette/PaletteTable.h"

namespace {

using namespace tessarine::palette;

constexpr std::array<PaletteFileFormat, 5> Formats = {
    PaletteFileFormat::Gimp, PaletteFileFormat::Hex, PaletteFileFormat::Jasc,
    PaletteFileFormat::SwatchExchange, PaletteFileFormat::Json};

PaletteTable builtIn() {
    PaletteTable table;
    FillStartupPalettes(table);
    return table;
}

void writeTable(benchmark::State& state) {
    const PaletteTable table = builtIn();
    const PaletteFileFormat format = Formats[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(PaletteFileSuffix(format));
    for (auto _ : state) {
        benchmark::DoNotOptimize(WritePaletteTable(table, format));
    }
}
BENCHMARK(writeTable)->DenseRange(0, 4);

void readTable(benchmark::State& state) {
    const PaletteFileFormat format = Formats[static_cast<std::size_t>(state.range(0))];
    const std::string bytes = WritePaletteTable(builtIn(), format);
    state.SetLabel(PaletteFileSuffix(format));
    for (auto _ : state) {
        benchmark::DoNotOptimize(ParsePaletteFile(bytes, format, AcceptedColors::Table));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(readTable)->DenseRange(0, 4);

// A GIMP file of the largest size read, its 240 colours among comment lines.
void readLargestFile(benchmark::State& state) {
    std::string bytes = WritePaletteTable(builtIn(), PaletteFileFormat::Gimp);
    const std::string comment = "# " + std::string(60, 'x') + "\n";
    while (bytes.size() + comment.size() <= static_cast<std::size_t>(LargestPaletteFile)) {
        bytes += comment;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            ParsePaletteFile(bytes, PaletteFileFormat::Gimp, AcceptedColors::Table));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(readLargestFile)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
