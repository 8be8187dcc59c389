// Feeds arbitrary bytes through the palette file readers: the first byte chooses the
// format, the rest is the file. A file is either refused, with a place and a reason and no
// colours, or read as one palette or the whole table of proper colours; a table read
// written again in the same format reads back as the same colours.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "fuzz/FuzzChecks.h"
#include "palette/PaletteFiles.h"

namespace {

using tessarine::fuzz::MustHold;

using namespace tessarine;
using namespace tessarine::palette;

constexpr int TableColors = PaletteCount * ColorsPerPalette;
constexpr PaletteFileFormat Formats[] = {PaletteFileFormat::Gimp, PaletteFileFormat::Hex,
                                         PaletteFileFormat::Jasc, PaletteFileFormat::SwatchExchange,
                                         PaletteFileFormat::Json};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const PaletteFileFormat format = Formats[data[0] % std::size(Formats)];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const PaletteFileColors read = ParsePaletteFile(bytes, format, AcceptedColors::TableOrPalette);
    if (read.problem) {
        MustHold(read.colors.empty());
        MustHold(!read.problem->reason.empty());
        MustHold(read.problem->number >= 0 && read.problem->byte >= 0);
        MustHold(!DescribePaletteFileProblem("file", *read.problem).empty());
        return 0;
    }
    MustHold(read.colors.size() == static_cast<std::size_t>(TableColors) ||
             read.colors.size() == static_cast<std::size_t>(ColorsPerPalette));
    for (const RGBValue colour : read.colors) {
        MustHold(colour >= 0 && colour <= 0xFFFFFF);
    }
    if (read.colors.size() == static_cast<std::size_t>(TableColors)) {
        const PaletteTable table = TableFromColors(
            std::span<const RGBValue, TableColors>(read.colors.data(), TableColors));
        const PaletteFileColors again =
            ParsePaletteFile(WritePaletteTable(table, format), format, AcceptedColors::Table);
        MustHold(!again.problem && again.colors == read.colors);
    }
    return 0;
}
