/*
 * Turns palette tables into file bytes and palette files back into colours, handing the syntax of
 * each format to its own parser or writer. Reading by path picks the format from the name's
 * ending, checks the file's kind and size, loads its bytes and passes them to the parser for bytes
 * in memory, which then applies the rule on the number of colours. A refusal at any of these steps
 * comes back as a problem with a place and a reason, which can be put into one sentence for the
 * user. Accepted colours stay a flat list until a caller builds a table from them or replaces one
 * palette. The functions share no mutable state.
 */
#include "palette/PaletteFiles.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "palette/PaletteFileReading.h"
#include "platform/FileCommit.h"

namespace tessarine::palette {

namespace {

// 16 palettes of 15 colours make 240, a number the messages in countProblem spell out as text and
// which must change along with this one.
constexpr int TableColors = PaletteCount * ColorsPerPalette;

// The suffix must be in lower case, because endsWithIgnoringCase lowers only the file name's
// characters before comparing.
struct FormatName {
    PaletteFileFormat format;
    std::string_view suffix;
};

constexpr std::array<FormatName, 5> Formats = {{
    {PaletteFileFormat::Gimp, ".gpl"},
    {PaletteFileFormat::Hex, ".hex"},
    {PaletteFileFormat::Jasc, ".pal"},
    {PaletteFileFormat::SwatchExchange, ".ase"},
    {PaletteFileFormat::Json, ".json"},
}};

// Changes only ASCII letters, so the result does not depend on the locale and bytes of multi-byte
// characters pass through as they are.
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool endsWithIgnoringCase(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) {
        return false;
    }
    const std::string_view end = text.substr(text.size() - suffix.size());
    return std::equal(end.begin(), end.end(), suffix.begin(),
                      [](char a, char b) { return lower(a) == b; });
}

// Leaves colors empty, so a refusal never carries part of a file.
PaletteFileColors refused(PaletteFileProblem problem) {
    PaletteFileColors result;
    result.problem = std::move(problem);
    return result;
}

// A file holds either the whole table or, where the reader may replace one palette, that
// palette's fifteen colours. Too many are refused where the first extra colour stands,
// too few where the file ends.
std::optional<PaletteFileProblem> countProblem(const files::ParsedColors& parsed,
                                               AcceptedColors accepted) {
    const auto count = static_cast<int>(parsed.colors.size());
    if (count == TableColors ||
        (accepted == AcceptedColors::TableOrPalette && count == ColorsPerPalette)) {
        return std::nullopt;
    }
    if (count > TableColors) {
        // places runs parallel to colors, so index 240 is the 241st colour, the first one too
        // many.
        PaletteFileProblem problem = parsed.places[static_cast<std::size_t>(TableColors)];
        problem.reason = "more than 240 colours; a palette table has 240";
        return problem;
    }
    // Reached by any other count below 240: 16 colours are refused in both modes, 15 only where
    // the whole table is required.
    PaletteFileProblem problem = parsed.end;
    const std::string found =
        count == 0 ? std::string("no colours")
                   : (count == 1 ? std::string("1 colour") : std::to_string(count) + " colours");
    problem.reason = accepted == AcceptedColors::Table
                         ? found + "; a palette table has 240"
                         : found + "; Tessarine reads 240 (every palette) or 15 (one palette)";
    return problem;
}

} // namespace

std::string PaletteFileSuffix(PaletteFileFormat format) {
    for (const FormatName& name : Formats) {
        if (name.format == format) {
            return std::string(name.suffix);
        }
    }
    // Reached only by a value outside the enumeration, as Formats has an entry for each format.
    return {};
}

std::optional<PaletteFileFormat> PaletteFileFormatOf(std::string_view fileName) {
    for (const FormatName& name : Formats) {
        if (endsWithIgnoringCase(fileName, name.suffix)) {
            return name.format;
        }
    }
    return std::nullopt;
}

std::string WritePaletteTable(const PaletteTable& table, PaletteFileFormat format) {
    switch (format) {
    case PaletteFileFormat::Gimp:
        return files::WriteGimp(table);
    case PaletteFileFormat::Hex:
        return files::WriteHex(table);
    case PaletteFileFormat::Jasc:
        return files::WriteJasc(table);
    case PaletteFileFormat::SwatchExchange:
        return files::WriteSwatchExchange(table);
    case PaletteFileFormat::Json:
        return files::WriteJson(table);
    }
    return {};
}

platform::Expected<void, std::string>
WritePaletteFile(const std::string& path, const PaletteTable& table, PaletteFileFormat format) {
    // The complete contents are built in memory before CommitFile is called, so formatting is over
    // before the file is touched.
    return platform::CommitFile(path, WritePaletteTable(table, format));
}

PaletteFileColors ParsePaletteFile(std::string_view bytes, PaletteFileFormat format,
                                   AcceptedColors accepted) {
    // A swatch exchange file is binary and may well hold control bytes, so only the text formats
    // are searched for them.
    if (format != PaletteFileFormat::SwatchExchange) {
        if (std::optional<PaletteFileProblem> binary = files::FindBinaryLine(bytes)) {
            return refused(std::move(*binary));
        }
    }
    files::ParsedColors parsed;
    switch (format) {
    case PaletteFileFormat::Gimp:
        parsed = files::ParseGimp(bytes);
        break;
    case PaletteFileFormat::Hex:
        parsed = files::ParseHex(bytes);
        break;
    case PaletteFileFormat::Jasc:
        parsed = files::ParseJasc(bytes);
        break;
    case PaletteFileFormat::SwatchExchange:
        parsed = files::ParseSwatchExchange(bytes);
        break;
    case PaletteFileFormat::Json:
        parsed = files::ParseJson(bytes);
        break;
    }
    // This must come before the count: a parser that refuses may return no colours, and the count
    // would then hide its reason behind "no colours".
    if (parsed.problem) {
        return refused(std::move(*parsed.problem));
    }
    if (std::optional<PaletteFileProblem> count = countProblem(parsed, accepted)) {
        return refused(std::move(*count));
    }
    PaletteFileColors result;
    result.colors = std::move(parsed.colors);
    return result;
}

PaletteFileColors ReadPaletteFile(const std::string& path, AcceptedColors accepted) {
    const std::optional<PaletteFileFormat> format = PaletteFileFormatOf(path);
    if (!format) {
        return refused(files::wholeFile("not a palette file Tessarine reads; its name must end "
                                        "in .gpl, .hex, .pal, .ase or .json"));
    }
    std::error_code error;
    // status follows symbolic links, so a link to a regular file passes the checks below.
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status)) {
        return refused(files::wholeFile("there is no such file"));
    }
    if (std::filesystem::is_directory(status)) {
        return refused(files::wholeFile("a folder, not a file"));
    }
    // Pipes and devices stop here, before the size is asked and the file opened; opening a pipe
    // could wait for a writer.
    if (!std::filesystem::is_regular_file(status)) {
        return refused(files::wholeFile("not a regular file"));
    }
    // file_size sets or clears error itself, so the test below concerns this call and not the
    // earlier status.
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    const auto tooLarge = [](std::uintmax_t bytes) {
        return files::wholeFile("too large for a palette file (" + std::to_string(bytes) +
                                " bytes; at most " + std::to_string(LargestPaletteFile) + ")");
    };
    if (error) {
        return refused(files::wholeFile("unreadable"));
    }
    if (size > static_cast<std::uintmax_t>(LargestPaletteFile)) {
        return refused(tooLarge(size));
    }
    // Binary mode keeps line ends and control bytes untranslated, which the byte offsets of a
    // swatch exchange file depend on.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return refused(files::wholeFile("unreadable"));
    }
    // The file may have grown since its size was asked; one byte more than the limit is
    // read at most, and tells.
    std::string bytes(static_cast<std::size_t>(LargestPaletteFile) + 1, '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A file shorter than the buffer sets the end and fail bits, which is the normal case here;
    // only bad() signals a real read error.
    if (file.bad()) {
        return refused(files::wholeFile("unreadable"));
    }
    // Cuts off the unread zero bytes, which FindBinaryLine would otherwise report as binary data.
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    if (bytes.size() > static_cast<std::size_t>(LargestPaletteFile)) {
        return refused(tooLarge(bytes.size()));
    }
    return ParsePaletteFile(bytes, *format, accepted);
}

std::string DescribePaletteFileProblem(std::string_view fileName,
                                       const PaletteFileProblem& problem) {
    // Builds name, place, reason and full stop, so a reason must not end in a stop of its own.
    // Block 3 at byte 40 gives "a.ase, block 3 (byte 40): reason."
    std::string text(fileName);
    switch (problem.place) {
    case PaletteFileProblem::Place::File:
        break;
    case PaletteFileProblem::Place::Line:
        text += ", line " + std::to_string(problem.number);
        break;
    case PaletteFileProblem::Place::Block:
        text += ", block " + std::to_string(problem.number) + " (byte " +
                std::to_string(problem.byte) + ")";
        break;
    }
    return text + ": " + problem.reason + ".";
}

PaletteTable TableFromColors(std::span<const RGBValue, PaletteCount * ColorsPerPalette> colors) {
    PaletteTable table;
    // The loops visit palettes in the outer and colours in the inner one, so colors[15] becomes
    // palette 2 colour 1 and colors[239] palette 16 colour 15. The span's fixed extent of 240
    // matches the number of steps.
    const RGBValue* next = colors.data();
    for (int p = 1; p <= PaletteCount; ++p) {
        for (int k = 1; k <= ColorsPerPalette; ++k) {
            table(p, k) = *next++;
        }
    }
    return table;
}

PaletteTable WithPalette(const PaletteTable& table, int palette,
                         std::span<const RGBValue, ColorsPerPalette> colors) {
    // Works on a copy, so the caller's table stays as it was. palette must be 1 to 16, because the
    // entry's index is computed straight from it: palette 3 fills entries 30 to 44.
    PaletteTable changed = table;
    for (int k = 1; k <= ColorsPerPalette; ++k) {
        changed(palette, k) = colors[static_cast<std::size_t>(k - 1)];
    }
    return changed;
}

} // namespace tessarine::palette
