#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "palette/PaletteTable.h"
#include "platform/ColorValue.h"
#include "platform/Expected.h"

namespace tessarine::palette {

// The palette files Tessarine writes and reads:
// - Gimp: GIMP's text palette (.gpl), which Krita, Inkscape and Aseprite read too;
// - Hex: one RRGGBB per line (.hex);
// - Jasc: Paint Shop Pro's text palette (.pal);
// - SwatchExchange: Adobe's binary swatch file (.ase);
// - Json: sixteen arrays of fifteen [r, g, b] (.json).
enum class PaletteFileFormat { Gimp, Hex, Jasc, SwatchExchange, Json };

// ".gpl", ".hex", ".pal", ".ase", ".json".
std::string PaletteFileSuffix(PaletteFileFormat format);
// The format a file name's ending names, in any case; empty for any other ending.
std::optional<PaletteFileFormat> PaletteFileFormatOf(std::string_view fileName);

// The whole table in the format, palette 1 colour 1 first, each colour named "palette P
// colour K" where the format has names.
std::string WritePaletteTable(const PaletteTable& table, PaletteFileFormat format);

// Writes the whole table to the file at path (in the system's encoding of file names) in
// the format, whole or not at all: an old file of the name stays as it was until the new
// one is complete and on the disk. A failure's error is the system's reason ("No space left
// on device").
platform::Expected<void, std::string>
WritePaletteFile(const std::string& path, const PaletteTable& table, PaletteFileFormat format);

// Where a file that cannot be read goes wrong, and why.
struct PaletteFileProblem {
    // A line of a text file, a block of a swatch exchange file (with the byte it starts
    // at, from 0), or the file as a whole.
    enum class Place { File, Line, Block };
    Place place = Place::File;
    int number = 0;
    std::int64_t byte = 0;
    std::string reason;

    bool operator==(const PaletteFileProblem&) const = default;
};

// How many colours a reader takes: the whole table, 240, or also one palette's 15 where the
// reader can ask which palette they replace.
enum class AcceptedColors { Table, TableOrPalette };

// The colours of a file in the order it gives them, or the problem that stopped reading
// (then no colours).
struct PaletteFileColors {
    std::vector<RGBValue> colors;
    std::optional<PaletteFileProblem> problem;
};

// Reads the bytes of a palette file of the format.
PaletteFileColors ParsePaletteFile(std::string_view bytes, PaletteFileFormat format,
                                   AcceptedColors accepted);

// A palette file of 240 colours with long names takes a few kilobytes; anything past this
// is refused before a byte of it is read.
inline constexpr std::int64_t LargestPaletteFile = std::int64_t{1} << 20;

// Reads the file at path (in the system's encoding of file names), its format named by its
// ending. A file larger than LargestPaletteFile, missing, a folder or unreadable is
// refused with a problem of the file as a whole.
PaletteFileColors ReadPaletteFile(const std::string& path, AcceptedColors accepted);

// "palettes.gpl, line 7: 300 is out of range; a channel is 0 to 255."
std::string DescribePaletteFileProblem(std::string_view fileName,
                                       const PaletteFileProblem& problem);

// The table of 240 colours, palette 1 colour 1 first.
PaletteTable TableFromColors(std::span<const RGBValue, PaletteCount * ColorsPerPalette> colors);
// The table with palette 1..16 replaced by the fifteen colours.
PaletteTable WithPalette(const PaletteTable& table, int palette,
                         std::span<const RGBValue, ColorsPerPalette> colors);

} // namespace tessarine::palette
