#pragma once

// What the readers of the single formats hand back to the palette file reader, which then
// applies the rule of how many colours a file may hold.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "palette/PaletteFiles.h"
#include "platform/ColorValue.h"

namespace tessarine::palette::files {

struct ParsedColors {
    std::vector<RGBValue> colors;
    // Where each colour stands (no reason), for a refusal of the count that names it.
    std::vector<PaletteFileProblem> places;
    // Where the file ends: the last line, or the block after the last.
    PaletteFileProblem end;
    std::optional<PaletteFileProblem> problem;
};

inline PaletteFileProblem atLine(int line, std::string reason = {}) {
    return {.place = PaletteFileProblem::Place::Line,
            .number = line,
            .byte = 0,
            .reason = std::move(reason)};
}

inline PaletteFileProblem wholeFile(std::string reason) {
    return {.place = PaletteFileProblem::Place::File,
            .number = 0,
            .byte = 0,
            .reason = std::move(reason)};
}

// The first line of a text file that holds a byte no text holds (a control character other
// than tab, carriage return and line feed), so that a picture or an archive given by
// mistake is named as such instead of as a malformed line.
std::optional<PaletteFileProblem> FindBinaryLine(std::string_view bytes);

// The name a colour has in the files that name colours: "palette 3 colour 12".
std::string ColorName(int palette, int colour);

// Each format's reader and writer.
ParsedColors ParseGimp(std::string_view bytes);
ParsedColors ParseHex(std::string_view bytes);
ParsedColors ParseJasc(std::string_view bytes);
ParsedColors ParseJson(std::string_view bytes);
ParsedColors ParseSwatchExchange(std::string_view bytes);

std::string WriteGimp(const PaletteTable& table);
std::string WriteHex(const PaletteTable& table);
std::string WriteJasc(const PaletteTable& table);
std::string WriteJson(const PaletteTable& table);
std::string WriteSwatchExchange(const PaletteTable& table);

} // namespace tessarine::palette::files
