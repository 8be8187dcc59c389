/*
 * Checks that palette files are written, parsed, refused and described as expected, and that
 * imported colours reach the picture mappings intact. Small builders make file contents in memory,
 * where the line or block at which a refusal should fall can be counted by hand; these go to
 * ParsePaletteFile, while the sample files and the files made in a temporary folder go through
 * ReadPaletteFile. Either way the result holds colours or a problem, and tableOf turns a full list
 * into a table for comparison. The sample files and the startup palettes must change together,
 * since they are compared in both directions.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "palette/Color.h"
#include "palette/Mappings.h"
#include "palette/PaletteFiles.h"
#include "palette/PaletteTable.h"

namespace {

using namespace tessarine;
using namespace tessarine::palette;
using Place = PaletteFileProblem::Place;

// The span in tableOf takes this as its fixed length. With 16 palettes of 15 colours it is 240,
// the number that the expected refusal texts spell out.
constexpr int TableColors = PaletteCount * ColorsPerPalette;

PaletteTable startupTable() {
    PaletteTable table;
    FillStartupPalettes(table);
    return table;
}

// Binary mode keeps carriage returns as they are on disk, so that comparisons are byte for byte. A
// file that cannot be opened gives an empty string, not an error, so callers must check for that.
std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Samples are found by the suffix alone, so a format added to AllFormats also needs a file called
// builtin with its suffix in the samples folder.
std::filesystem::path samplePath(PaletteFileFormat format) {
    return std::filesystem::path(TESSARINE_PALETTE_SAMPLES) /
           ("builtin" + PaletteFileSuffix(format));
}

// Reports a refused file as a test failure with its description, then goes on, so the caller's
// comparison still runs on whatever table comes back.
PaletteTable tableOf(const PaletteFileColors& read) {
    EXPECT_FALSE(read.problem.has_value())
        << DescribePaletteFileProblem("file", read.problem.value_or(PaletteFileProblem{}));
    // The span below has a fixed length, and building it from a list of another size is undefined
    // behaviour. A wrong count is therefore recorded as a failure and an empty-initialised table
    // returned before that point.
    if (read.colors.size() != static_cast<std::size_t>(TableColors)) {
        ADD_FAILURE() << read.colors.size() << " colours";
        return {};
    }
    return TableFromColors(std::span<const RGBValue, TableColors>(read.colors.data(), TableColors));
}

constexpr std::array<PaletteFileFormat, 5> AllFormats = {
    PaletteFileFormat::Gimp, PaletteFileFormat::Hex, PaletteFileFormat::Jasc,
    PaletteFileFormat::SwatchExchange, PaletteFileFormat::Json};

// Runs each of its tests once for every entry of AllFormats.
class EveryFormat : public ::testing::TestWithParam<PaletteFileFormat> {};

TEST_P(EveryFormat, WritesTheBuiltInTableExactlyAsItsSample) {
    const std::string sample = fileBytes(samplePath(GetParam()));
    // A missing sample reads as empty; stopping here names its path instead of printing a whole
    // file as the difference.
    ASSERT_FALSE(sample.empty()) << samplePath(GetParam());
    EXPECT_EQ(WritePaletteTable(startupTable(), GetParam()), sample);
}

// Goes through the file on disk, so the format is worked out from the name's ending here, while
// the round trip below hands the format to the parser directly.
TEST_P(EveryFormat, ReadsItsSampleAsTheBuiltInTable) {
    EXPECT_EQ(tableOf(ReadPaletteFile(samplePath(GetParam()).string(), AcceptedColors::Table)),
              startupTable());
}

TEST_P(EveryFormat, RoundTripsEveryChannelValue) {
    // Every channel value 0..255 in every channel position, and twins, so that nothing is
    // lost in either direction (the swatch file's floats included).
    PaletteTable table;
    for (int i = 0; i < TableColors; ++i) {
        // 97 is odd, so the level does not repeat within the 240 entries. Entry 17, for example,
        // is palette 2, colour 3: 17 * 97 = 1649 gives red 113, green is 255 - 113 = 142, and blue
        // is (221 + 255) % 256 = 220.
        const int level = (i * 97) % 256;
        table(i / ColorsPerPalette + 1, i % ColorsPerPalette + 1) =
            RGBPack(static_cast<std::int16_t>(level), static_cast<std::int16_t>(255 - level),
                    static_cast<std::int16_t>((i * 13 + 255) % 256));
    }
    // White and black sit at the very end of the table, and palette 3 gets a twin. A reader or
    // writer that dropped trailing entries, or merged equal colours, would fail the comparison.
    table(16, 15) = RGBPack(255, 255, 255);
    table(16, 14) = 0;
    table(3, 9) = table(3, 2);
    const std::string bytes = WritePaletteTable(table, GetParam());
    EXPECT_EQ(tableOf(ParsePaletteFile(bytes, GetParam(), AcceptedColors::Table)), table);
}

TEST_P(EveryFormat, TheFileNameEndingNamesTheFormat) {
    const std::string suffix = PaletteFileSuffix(GetParam());
    // The folder name has a dot of its own, so only the ending of the last part of the path may
    // decide the format.
    EXPECT_EQ(PaletteFileFormatOf("folder.x/palettes" + suffix), GetParam());
    std::string upper = suffix;
    for (char& c : upper) {
        // toupper is undefined for negative values other than EOF, and char may be signed, hence
        // the step through unsigned char.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    EXPECT_EQ(PaletteFileFormatOf("PALETTES" + upper), GetParam());
}

INSTANTIATE_TEST_SUITE_P(PaletteFiles, EveryFormat, ::testing::ValuesIn(AllFormats),
                         [](const ::testing::TestParamInfo<PaletteFileFormat>& info) {
                             // Drops the leading dot, since a test name may hold only letters,
                             // digits and underscores.
                             return PaletteFileSuffix(info.param).substr(1);
                         });

TEST(PaletteFiles, OtherEndingsNameNoFormat) {
    // Covers no ending at all, an unknown ending, a known one that is not last, and a known one
    // without its dot.
    for (const char* name : {"palettes", "palettes.txt", "palettes.gpl.bak", "gpl", "x.aco"}) {
        EXPECT_FALSE(PaletteFileFormatOf(name).has_value()) << name;
    }
}

// Text files of n colour lines "1 2 3" (or "010203" for hex) after a header.
std::string gimpFile(int colours, const std::string& extra = {}) {
    std::string text = "GIMP Palette\nName: test\n#\n";
    for (int i = 0; i < colours; ++i) {
        text += "  1   2   3\tname\n";
    }
    return text + extra;
}

std::string hexFile(int colours) {
    std::string text;
    for (int i = 0; i < colours; ++i) {
        text += "010203\n";
    }
    return text;
}

// The declared count and the real number of colour lines are separate, so that a test can make
// them disagree. As with the GIMP file there are three header lines, and colour n stands on line n
// + 3.
std::string jascFile(int declared, int colours) {
    std::string text = "JASC-PAL\r\n0100\r\n" + std::to_string(declared) + "\r\n";
    for (int i = 0; i < colours; ++i) {
        text += "1 2 3\r\n";
    }
    return text;
}

std::string jsonFile(int palettes, int colours) {
    std::string text = "[\n";
    for (int p = 0; p < palettes; ++p) {
        text += p > 0 ? ",\n  [" : "  [";
        for (int k = 0; k < colours; ++k) {
            text += k > 0 ? ", [1, 2, 3]" : "[1, 2, 3]";
        }
        text += "]";
    }
    return text + "\n]\n";
}

// One file that must be refused, with the place expected in the problem. The number is a line or
// block counted from 1, or 0 when the place is the whole file; reasonHas is only a part of the
// reason, so the rest of the wording may change freely.
struct Refusal {
    const char* name;
    PaletteFileFormat format;
    std::string bytes;
    AcceptedColors accepted;
    Place place;
    int number;
    const char* reasonHas;
};

class Refusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(Refusals, NameTheirPlaceAndReason) {
    const Refusal& refusal = GetParam();
    const PaletteFileColors read =
        ParsePaletteFile(refusal.bytes, refusal.format, refusal.accepted);
    // The checks below dereference the problem, so the test must stop here if there is none.
    ASSERT_TRUE(read.problem.has_value());
    // A refused file must not hand out the colours read before the fault, or a caller could take
    // half a table for a whole one.
    EXPECT_TRUE(read.colors.empty());
    EXPECT_EQ(read.problem->place, refusal.place);
    EXPECT_EQ(read.problem->number, refusal.number);
    EXPECT_NE(read.problem->reason.find(refusal.reasonHas), std::string::npos)
        << read.problem->reason;
}

constexpr auto Table = AcceptedColors::Table;
constexpr auto Either = AcceptedColors::TableOrPalette;
constexpr auto Gimp = PaletteFileFormat::Gimp;
constexpr auto Hex = PaletteFileFormat::Hex;
constexpr auto Jasc = PaletteFileFormat::Jasc;
constexpr auto Json = PaletteFileFormat::Json;

// A line 4 of "1 2 3" lines with a given text, after the three header lines of gimpFile.
std::string gimpWithLine(const std::string& line) {
    return "GIMP Palette\nName: test\n#\n" + line + "\n" + gimpFile(239).substr(26);
}

const Refusal TextRefusals[] = {
    {"GimpWithoutHeader", Gimp, "1 2 3\n", Table, Place::Line, 1, "GIMP Palette"},
    {"GimpChannelAbove255", Gimp, gimpWithLine("300 0 0 red"), Table, Place::Line, 4,
     "300 is out of range"},
    {"GimpNegativeChannel", Gimp, gimpWithLine("-1 0 0"), Table, Place::Line, 4,
     "-1 is out of range"},
    {"GimpLongNumber", Gimp, gimpWithLine("0 99999999999999999999 0"), Table, Place::Line, 4,
     "out of range"},
    {"GimpLetters", Gimp, gimpWithLine("12 x4 0"), Table, Place::Line, 4, "three whole numbers"},
    {"GimpTwoChannels", Gimp, gimpWithLine("12 4"), Table, Place::Line, 4, "three whole numbers"},
    {"GimpTooFew", Gimp, gimpFile(239), Table, Place::Line, 242, "239 colours"},
    {"GimpTooMany", Gimp, gimpFile(241), Table, Place::Line, 244, "more than 240"},
    {"GimpOnePaletteWhereATableIsWanted", Gimp, gimpFile(15), Table, Place::Line, 18,
     "15 colours; a palette table has 240"},
    {"GimpSixteenColours", Gimp, gimpFile(16), Either, Place::Line, 19, "or 15 (one palette)"},
    {"GimpEmpty", Gimp, "", Table, Place::Line, 1, "GIMP Palette"},
    {"BinaryZeroByte", Gimp, std::string("GIMP Palette\n1 2 3\n\0\0\x01", 22), Table, Place::Line,
     3, "binary"},
    {"BinaryPicture", Hex, std::string("\x89PNG\r\n\x1a\n", 8), Table, Place::Line, 2, "binary"},
    {"HexShort", Hex, "010203\nff00\n", Table, Place::Line, 2, "six hex digits"},
    {"HexNotHex", Hex, "010203\n010203\n0g0000\n", Table, Place::Line, 3, "six hex digits"},
    {"HexWithAlpha", Hex, "ff0000ff\n", Table, Place::Line, 1, "six hex digits"},
    {"HexNone", Hex, "\n\n", Either, Place::Line, 2, "no colours"},
    {"JascWithoutHeader", Jasc, "GIMP Palette\r\n", Table, Place::Line, 1, "JASC-PAL"},
    {"JascVersion", Jasc, "JASC-PAL\r\n0200\r\n240\r\n", Table, Place::Line, 2, "0100"},
    {"JascCount", Jasc, "JASC-PAL\r\n0100\r\nmany\r\n", Table, Place::Line, 3, "number of colours"},
    {"JascEndsEarly", Jasc, jascFile(240, 239), Table, Place::Line, 242,
     "ends after 239 colours; line 3 gives 240"},
    {"JascMoreThanDeclared", Jasc, jascFile(240, 241), Table, Place::Line, 244,
     "more colours than the 240"},
    {"JascFourNumbers", Jasc, "JASC-PAL\r\n0100\r\n240\r\n1 2 3 255\r\n", Table, Place::Line, 4,
     "three whole numbers"},
    {"JascDeclaresTheWrongCount", Jasc, jascFile(16, 16), Either, Place::Line, 19, "16 colours"},
    {"JsonEmpty", Json, " \n", Table, Place::Line, 2, "empty"},
    {"JsonObject", Json, "{\"palettes\": []}", Table, Place::Line, 1, "expected ["},
    {"JsonTwoChannels", Json, "[\n  [1, 2, 3],\n  [1, 2]\n]", Either, Place::Line, 3, "[r, g, b]"},
    {"JsonFraction", Json, "[[1, 2, 3],\n [1.5, 2, 3]]", Either, Place::Line, 2,
     "1.5 is not a whole number"},
    {"JsonNegative", Json, "[[1, 2, 3],\n\n [1, -2, 3]]", Either, Place::Line, 3,
     "-2 is out of range"},
    {"JsonAbove255", Json, "[[256, 2, 3]]", Either, Place::Line, 1, "256 is out of range"},
    {"JsonString", Json, "[[\"red\", 2, 3]]", Either, Place::Line, 1, "whole number"},
    {"JsonLeadingZero", Json, "[[07, 2, 3]]", Either, Place::Line, 1, "not a whole number"},
    {"JsonShortPalette", Json, jsonFile(16, 14), Table, Place::Line, 2, "palette 1 has 14 colours"},
    {"JsonSeventeenPalettes", Json, jsonFile(17, 15), Table, Place::Line, 18, "more than 240"},
    {"JsonFifteenPalettes", Json, jsonFile(15, 15), Table, Place::Line, 17, "225 colours"},
    {"JsonTextAfterTheEnd", Json, jsonFile(16, 15) + "[]\n", Table, Place::Line, 19,
     "after the closing ]"},
    {"JsonUnclosed", Json, "[[1, 2, 3],\n[4, 5, 6]", Either, Place::Line, 2, "expected , or ]"},
};

INSTANTIATE_TEST_SUITE_P(PaletteFiles, Refusals, ::testing::ValuesIn(TextRefusals),
                         [](const ::testing::TestParamInfo<Refusal>& info) {
                             return std::string(info.param.name);
                         });

// A swatch exchange file of the given blocks after its header.
std::string swatchFile(std::uint32_t blocks, const std::string& body) {
    // Makes a header of 12 bytes: four letters, four for version 1.0 and four for the number of
    // blocks, highest byte first, so 17 becomes 00 00 00 11 in hex. The number is not taken from
    // the body, so a test can declare more blocks than it supplies.
    std::string file = "ASEF";
    file += std::string("\0\1\0\0", 4);
    for (int shift = 24; shift >= 0; shift -= 8) {
        file += static_cast<char>((blocks >> static_cast<unsigned>(shift)) & 0xFFU);
    }
    return file + body;
}

// A colour block of the model with the channel bits given as raw big-endian bytes; its
// name is "a".
std::string colourBlock(const std::string& model, const std::string& channels) {
    // The name is stored as a count of 2, the letter and a closing zero, each in two bytes. With
    // an RGB model the body is 6 + 4 + 12 + 2 = 24 bytes.
    const std::string body =
        std::string("\0\2\0a\0\0", 6) + model + channels + std::string("\0\2", 2);
    std::string block = std::string("\0\1", 2);
    // The length written here counts the body only, not the two bytes of type and four of length
    // before it. An RGB block thus declares 24 and takes 30 bytes in the file.
    for (int shift = 24; shift >= 0; shift -= 8) {
        block += static_cast<char>((body.size() >> static_cast<unsigned>(shift)) & 0xFFU);
    }
    return block + body;
}

// These strings must stay above SwatchRefusals: namespace-scope objects of one source file are
// initialised in the order they are defined, and that array is built from them. Their lengths are
// explicit because they contain zero bytes.
const std::string Half = std::string("\x3f\x00\x00\x00", 4);  // 0.5f
const std::string Above = std::string("\x3f\xc0\x00\x00", 4); // 1.5f
// A NaN compares false with everything, so a check for below 0 or above 1 alone would let it
// through; it has to be refused as out of range like 1.5.
const std::string NotANumber = std::string("\x7f\xc0\x00\x00", 4);

// Block numbers count from 1. SwatchCutShort declares two blocks but holds one, so block 2 is
// missing; SwatchBlockTooLong declares 256 bytes and has 5 left. SwatchOneGrey is a sound block
// but a wrong total, and is expected at block 2, one past the last. SwatchVersion needs its
// explicit length of 12 to keep the zero bytes.
const Refusal SwatchRefusals[] = {
    {"SwatchNotASEF", PaletteFileFormat::SwatchExchange, "GIMP Palette\n", Table, Place::File, 0,
     "ASEF"},
    {"SwatchVersion", PaletteFileFormat::SwatchExchange, std::string("ASEF\0\2\0\0\0\0\0\0", 12),
     Table, Place::File, 0, "version 2.0"},
    {"SwatchCutShort", PaletteFileFormat::SwatchExchange,
     swatchFile(2, colourBlock("RGB ", Half + Half + Half)), Table, Place::Block, 2,
     "ends before this block"},
    {"SwatchBlockTooLong", PaletteFileFormat::SwatchExchange,
     swatchFile(1, std::string("\0\1\0\0\1\0", 6) + "short"), Table, Place::Block, 1,
     "longer than the rest"},
    {"SwatchCmyk", PaletteFileFormat::SwatchExchange,
     swatchFile(2, colourBlock("RGB ", Half + Half + Half) +
                       colourBlock("CMYK", Half + Half + Half + Half)),
     Table, Place::Block, 2, "a CMYK colour"},
    {"SwatchChannelAboveOne", PaletteFileFormat::SwatchExchange,
     swatchFile(1, colourBlock("RGB ", Half + Above + Half)), Table, Place::Block, 1,
     "1.5 is out of range"},
    {"SwatchChannelNotANumber", PaletteFileFormat::SwatchExchange,
     swatchFile(1, colourBlock("RGB ", Half + NotANumber + Half)), Table, Place::Block, 1,
     "out of range"},
    {"SwatchChannelsCutShort", PaletteFileFormat::SwatchExchange,
     swatchFile(1, colourBlock("RGB ", Half + Half)), Table, Place::Block, 1, "cut short"},
    {"SwatchOneGrey", PaletteFileFormat::SwatchExchange, swatchFile(1, colourBlock("Gray", Half)),
     Either, Place::Block, 2, "1 colour"},
};

// A second run of the same Refusals test; the prefix has to differ from the one used for the text
// formats.
INSTANTIATE_TEST_SUITE_P(PaletteFilesSwatch, Refusals, ::testing::ValuesIn(SwatchRefusals),
                         [](const ::testing::TestParamInfo<Refusal>& info) {
                             return std::string(info.param.name);
                         });

TEST(PaletteFiles, SwatchBlocksStartWhereTheProblemSays) {
    const std::string first = colourBlock("RGB ", Half + Half + Half);
    const PaletteFileColors read =
        ParsePaletteFile(swatchFile(2, first + colourBlock("LAB ", Half + Half + Half)),
                         PaletteFileFormat::SwatchExchange, Table);
    ASSERT_TRUE(read.problem.has_value());
    // The offset is that of the refused block's first byte: 12 bytes of header and 30 of the first
    // block put it at 42.
    EXPECT_EQ(read.problem->byte, static_cast<std::int64_t>(12 + first.size()));
}

TEST(PaletteFiles, OnePaletteIsReadWhereTheReaderTakesOne) {
    struct Case {
        PaletteFileFormat format;
        std::string bytes;
    };
    // JSON appears twice because one palette may come as a flat list of 15 colours or as a list
    // holding a single palette; both must give the same 15 colours.
    const Case cases[] = {
        {Gimp, gimpFile(15)},
        {Hex, hexFile(15)},
        {Jasc, jascFile(15, 15)},
        {Json, "[[1, 2, 3], [1, 2, 3], [1, 2, 3], [1, 2, 3], [1, 2, 3],\n"
               " [1, 2, 3], [1, 2, 3], [1, 2, 3], [1, 2, 3], [1, 2, 3],\n"
               " [1, 2, 3], [1, 2, 3], [1, 2, 3], [1, 2, 3], [1,2,3]]"},
        {Json, jsonFile(1, 15)},
    };
    for (const Case& c : cases) {
        const PaletteFileColors read = ParsePaletteFile(c.bytes, c.format, Either);
        EXPECT_FALSE(read.problem.has_value()) << c.bytes;
        EXPECT_EQ(read.colors, std::vector<RGBValue>(15, RGBPack(1, 2, 3))) << c.bytes;
    }
}

TEST(PaletteFiles, TextFilesTakeCommonVariations) {
    // Carriage returns, a byte order mark, a hash before hex codes, upper case, blank lines,
    // GIMP comments and names with spaces, JSON without spaces.
    const RGBValue expected = RGBPack(0xAB, 0xCD, 0xEF);
    struct Case {
        PaletteFileFormat format;
        std::string bytes;
    };
    // The last escape of the byte order mark ends at the G only because G is not a hex digit; a
    // header starting with A to F would be swallowed into it.
    std::string gimp = "\xEF\xBB\xBFGIMP Palette\r\nName: x\r\nColumns: 4\r\n# a comment\r\n\r\n";
    std::string hex = "\n";
    std::string jasc = "JASC-PAL\n0100\n15\n";
    std::string json = "[";
    for (int k = 0; k < ColorsPerPalette; ++k) {
        // 171, 205 and 239 are AB, CD and EF in hex, so all four files stand for the same colour.
        // The separators here are a tab, a single space and then several spaces before the name.
        gimp += "171\t205 239   a name with spaces\r\n";
        hex += k % 2 == 0 ? "#ABCDEF\r\n\n" : "abcdef  \n";
        jasc += "171 205 239\n";
        json += k > 0 ? ",[171,205,239]" : "[171,205,239]";
    }
    const Case cases[] = {{Gimp, gimp}, {Hex, hex}, {Jasc, jasc}, {Json, json + "]"}};
    for (const Case& c : cases) {
        const PaletteFileColors read = ParsePaletteFile(c.bytes, c.format, Either);
        EXPECT_FALSE(read.problem.has_value())
            << DescribePaletteFileProblem("x", read.problem.value_or(PaletteFileProblem{}));
        EXPECT_EQ(read.colors, std::vector<RGBValue>(15, expected)) << c.bytes;
    }
}

TEST(PaletteFiles, SwatchGreysAndGroupsAreRead) {
    // A group start block: two bytes of type, a length of 4, and a name that is only its closing
    // zero. The group blocks count towards the total but give no colours, so the header below says
    // 1 + 15 + 1 = 17 blocks while 15 colours are expected.
    std::string blocks = std::string("\xC0\x01\0\0\0\x04\0\1\0\0", 10);
    for (int k = 0; k < ColorsPerPalette; ++k) {
        blocks += colourBlock("Gray", Half);
    }
    blocks += std::string("\xC0\x02\0\0\0\0", 6);
    const PaletteFileColors read =
        ParsePaletteFile(swatchFile(17, blocks), PaletteFileFormat::SwatchExchange, Either);
    EXPECT_FALSE(read.problem.has_value());
    // 0.5 * 255 = 127.5, which rounds away from zero.
    EXPECT_EQ(read.colors, std::vector<RGBValue>(15, RGBPack(128, 128, 128)));
}

// Gives each test a folder of its own in the system's temporary place and removes it with its
// contents afterwards. The test's name is part of the folder's name, so tests of this class do not
// get in each other's way.
class PaletteFileOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("tessarine-palette-files-" +
                   std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::filesystem::path folder_;
};

TEST_F(PaletteFileOnDisk, RefusesWhatIsNoPaletteFileBeforeReadingIt) {
    // A file of 2 GB, made sparse so that it takes no room; the refusal comes from its size
    // alone, so the test takes no time.
    const std::filesystem::path huge = folder_ / "huge.gpl";
    // The temporary stream closes the file at the end of the statement, so the resize works on a
    // closed file that already exists.
    std::ofstream(huge).put('G');
    // The wide type matters: 2 shifted by 30 is 2147483648, one more than a 32-bit int can hold.
    std::filesystem::resize_file(huge, std::uintmax_t{2} << 30U);
    const std::filesystem::path large = folder_ / "large.hex";
    std::ofstream(large).put('0');
    // One byte over the limit, while the next test takes exactly the limit; together they fix the
    // boundary.
    std::filesystem::resize_file(large, LargestPaletteFile + 1);
    std::filesystem::create_directories(folder_ / "folder.pal");
    // The content would be good hex, so the name's ending is what must cause the refusal. The
    // folder above is the opposite case, a good ending on something that is no file.
    std::ofstream(folder_ / "palettes.txt") << "010203\n";

    struct Case {
        std::filesystem::path path;
        const char* reasonHas;
    };
    const Case cases[] = {
        {huge, "too large for a palette file (2147483648 bytes; at most 1048576)"},
        {large, "too large for a palette file (1048577 bytes"},
        {folder_ / "missing.gpl", "no such file"},
        {folder_ / "folder.pal", "a folder"},
        {folder_ / "palettes.txt", ".gpl, .hex, .pal, .ase or .json"},
    };
    for (const Case& c : cases) {
        const PaletteFileColors read = ReadPaletteFile(c.path.string(), Either);
        ASSERT_TRUE(read.problem.has_value()) << c.path;
        EXPECT_EQ(read.problem->place, Place::File);
        EXPECT_NE(read.problem->reason.find(c.reasonHas), std::string::npos)
            << read.problem->reason;
    }
}

TEST_F(PaletteFileOnDisk, ReadsAFileOfTheLargestSize) {
    std::string bytes = hexFile(ColorsPerPalette);
    // The 15 lines take 15 * 7 = 105 bytes, and newlines fill the rest up to the limit. They read
    // as blank lines, which the hex format skips, so the colours stay 15.
    bytes.resize(static_cast<std::size_t>(LargestPaletteFile), '\n');
    // Without binary mode a platform that writes newlines as two bytes would push the file over
    // the limit.
    std::ofstream(folder_ / "padded.hex", std::ios::binary) << bytes;
    const PaletteFileColors read = ReadPaletteFile((folder_ / "padded.hex").string(), Either);
    EXPECT_FALSE(read.problem.has_value());
    EXPECT_EQ(read.colors.size(), 15U);
}

// Only a block shows its byte, and a problem with the whole file shows neither number nor byte.
// The closing full stop is added by the description, so reasons are given without one.
TEST(PaletteFiles, ProblemsAreDescribedWithTheFileAndThePlace) {
    const PaletteFileProblem line{.place = Place::Line, .number = 7, .byte = 0, .reason = "bad"};
    const PaletteFileProblem block{
        .place = Place::Block, .number = 3, .byte = 40, .reason = "worse"};
    const PaletteFileProblem file{.place = Place::File, .number = 0, .byte = 0, .reason = "gone"};
    EXPECT_EQ(DescribePaletteFileProblem("p.gpl", line), "p.gpl, line 7: bad.");
    EXPECT_EQ(DescribePaletteFileProblem("p.ase", block), "p.ase, block 3 (byte 40): worse.");
    EXPECT_EQ(DescribePaletteFileProblem("p.hex", file), "p.hex: gone.");
}

TEST(PaletteFiles, OnePaletteReplacesOnlyItsOwnColours) {
    const PaletteTable before = startupTable();
    std::array<RGBValue, ColorsPerPalette> colours{};
    for (int k = 0; k < ColorsPerPalette; ++k) {
        colours[static_cast<std::size_t>(k)] = RGBPack(static_cast<std::int16_t>(k), 0, 0);
    }
    // Palettes are numbered from 1 but the array of colours from 0, so colour k of palette 9 must
    // come out with red k - 1. All the other palettes are compared with the table from before.
    const PaletteTable after = WithPalette(before, 9, colours);
    for (int p = 1; p <= PaletteCount; ++p) {
        for (int k = 1; k <= ColorsPerPalette; ++k) {
            EXPECT_EQ(after(p, k),
                      p == 9 ? RGBPack(static_cast<std::int16_t>(k - 1), 0, 0) : before(p, k));
        }
    }
}

// An imported table with twins keeps them apart: the nearest-colour mapping gives a pixel
// of the twins' colour the lower number always, the speckled one the higher (both at
// distance 0, the second nearest is taken), whatever the metric.
TEST(PaletteFiles, TwinsOfAnImportedTableFollowTheMappingsTieRules) {
    std::string hex;
    for (int i = 0; i < TableColors; ++i) {
        const int palette = i / ColorsPerPalette + 1;
        const int colour = i % ColorsPerPalette + 1;
        // Palette 4 holds 336699 as colours 2 and 11, palette 12 holds black as 1 and 15;
        // every other colour differs from them.
        std::string code = "102030";
        // Writes the colour's last digit, the palette's last digit and the colour's tens into the
        // second digit of each channel: palette 12, colour 11 gives 112231. Colours of one palette
        // differ in the first or third channel. Palettes 2 and 12 share codes, which does no harm
        // as each palette is searched on its own.
        code[1] = static_cast<char>('0' + colour % 10);
        code[3] = static_cast<char>('0' + palette % 10);
        code[5] = static_cast<char>('0' + colour / 10);
        if (palette == 4 && (colour == 2 || colour == 11)) {
            code = "336699";
        }
        if (palette == 12 && (colour == 1 || colour == 15)) {
            code = "000000";
        }
        hex += code + "\n";
    }
    const PaletteFileColors read = ParsePaletteFile(hex, Hex, Table);
    const PaletteTable table = tableOf(read);
    // Makes sure the twins came through the import; without them the checks below would say
    // nothing about ties.
    ASSERT_EQ(table(4, 2), table(4, 11));

    SourcePixels source{};
    for (std::size_t i = 0; i < source.size(); ++i) {
        // The pixels alternate between the two twin colours, so each is matched exactly, at
        // distance 0, in the palette that holds it twice.
        source[i] = i % 2 == 0 ? RGBPack(0x33, 0x66, 0x99) : 0;
    }
    for (const Metric metric : {Metric::Rgb, Metric::Ciede2000, Metric::Oklab}) {
        const MappingResult closest =
            MapPicture(table, source, {.method = Method::Closest, .metric = metric});
        // The seed is fixed so that a failure can be repeated.
        const MappingResult speckle =
            MapPicture(table, source, {.method = Method::Speckle, .metric = metric, .seed = 5});
        for (int row = 1; row <= PictureSide; ++row) {
            for (int column = 1; column <= PictureSide; ++column) {
                // Rebuilds the pixel's place in the source, row after row, from a row and column
                // that count from 1. An even place held 336699 and is looked up in palette 4, an
                // odd one held black and is looked up in palette 12; the other palettes have no
                // twins to check.
                const bool blue = ((row - 1) * PictureSide + column - 1) % 2 == 0;
                if (blue) {
                    EXPECT_EQ(closest.ColorChoice(4, column, row), 2);
                    EXPECT_EQ(speckle.ColorChoice(4, column, row), 11);
                } else {
                    EXPECT_EQ(closest.ColorChoice(12, column, row), 1);
                    EXPECT_EQ(speckle.ColorChoice(12, column, row), 15);
                }
            }
        }
    }
}

} // namespace
