// Feeds arbitrary texts through the reading of the chart settings and a whole chart build:
// whatever is typed into the six boxes, every size that reaches the window must be one
// the window can take.

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz/FuzzChecks.h"
#include "palette/Mapping.h"
#include "palette/PaletteTable.h"
#include "template/TemplateBuilder.h"

namespace {

using tessarine::fuzz::MustHold;

using namespace tessarine;
using templates::LabelArray;
using templates::LabelId;

// The window stays within 16384 pixels a side, frame included, at 15 twips a pixel; places
// lie within the same distance on either side of the window's corner.
constexpr double LargestWindowTwips = 16384.0 * 15;
constexpr double LargestPlace = 16384;
constexpr int Boxes = 6;

// The limit is on the distance, so -16384 passes as 16384 does, while NaN and both infinities end
// the run.
void checkPlace(float value) {
    MustHold(std::isfinite(value) && std::fabs(value) <= LargestPlace);
}
// A size of zero passes, because a cell side of 0 is a usable setting; anything below zero ends
// the run.
void checkSize(float value) {
    MustHold(std::isfinite(value) && value >= 0 && value <= LargestPlace);
}

// A window that holds only what the builder reads back and checks everything it is given.
class CheckingWindow final : public templates::TemplateWindow {
public:
    void ShowModeless() override {}
    void SetBackColor(RGBValue) override {}
    void SetOuterSizeTwips(float width, float height) override {
        MustHold(std::isfinite(width) && width >= 0 && width <= LargestWindowTwips);
        MustHold(std::isfinite(height) && height >= 0 && height <= LargestWindowTwips);
    }
    [[nodiscard]] int CellCount() const override { return cells_; }
    // Only cells are counted, as the highest index created plus one: creating cell 5 first makes
    // the count 6, and creating cell 2 after it changes nothing. The index itself is checked once
    // a setter or getter goes through boxIndex.
    void CreateLabel(LabelArray array, int index) override {
        if (array == LabelArray::Cell && index >= cells_) {
            cells_ = index + 1;
        }
    }
    void SetLeft(LabelId label, float left) override {
        checkPlace(left);
        at(label).left = left;
    }
    void SetTop(LabelId label, float top) override {
        checkPlace(top);
        at(label).top = top;
    }
    void SetWidth(LabelId label, float width) override {
        checkSize(width);
        at(label).width = width;
    }
    void SetHeight(LabelId label, float height) override {
        checkSize(height);
        at(label).height = height;
    }
    void SetBackColor(LabelId, RGBValue) override {}
    void SetForeColor(LabelId, RGBValue) override {}
    // NaN fails both comparisons, so it ends the run just as a size out of range does.
    void SetFontSize(LabelId, float points) override {
        MustHold(points >= templates::SmallestFontSize && points <= templates::LargestFontSize);
    }
    void SetCaption(LabelId, std::string_view) override {}
    void SetVisible(LabelId, bool) override {}
    [[nodiscard]] float Left(LabelId label) const override { return at(label).left; }
    [[nodiscard]] float Top(LabelId label) const override { return at(label).top; }
    [[nodiscard]] float Width(LabelId label) const override { return at(label).width; }
    [[nodiscard]] float Height(LabelId label) const override { return at(label).height; }
    // Checked but not kept, since this window has no getter for the picture's left edge, unlike
    // its top.
    void SetPictureLeft(float left) override { checkPlace(left); }
    void SetPictureTop(float top) override {
        checkPlace(top);
        pictureTop_ = top;
    }
    [[nodiscard]] float PictureTop() const override { return pictureTop_; }
    [[nodiscard]] float PictureHeight() const override { return PictureSide; }
    void SetPicturePixel(int x, int y, RGBValue) override {
        MustHold(x >= 0 && y >= 0 && x < palette::PictureSide && y < palette::PictureSide);
    }
    void RefreshPicture() override {}

private:
    struct Box {
        float left = 0, top = 0, width = 0, height = 0;
    };
    // Within the class this float hides palette::PictureSide, the whole number of pixels a side,
    // so the pixel and cell code has to write the qualified name.
    static constexpr float PictureSide = 34;

    // The cells, then the legend with its caption, then the two bars.
    static constexpr int CellBoxes = palette::PictureSide * palette::PictureSide + 1;
    static constexpr int ColorBoxes = palette::ColorsPerPalette + 1;

    // Every label getter and setter goes through these two, so reading a label is checked for its
    // index just as writing one is.
    Box& at(LabelId label) { return boxes_[boxIndex(label)]; }
    [[nodiscard]] const Box& at(LabelId label) const { return boxes_[boxIndex(label)]; }
    // Lays the four label arrays end to end in boxes_. With a 32 x 32 picture the cells take 0 to
    // 1024, the colours start at 1025, and the two bars take the last two places. A new array
    // needs a case here and room in boxes_.
    static std::size_t boxIndex(LabelId label) {
        switch (label.array) {
        case LabelArray::Cell:
            MustHold(label.index >= 0 && label.index < CellBoxes);
            return static_cast<std::size_t>(label.index);
        case LabelArray::Colors:
            MustHold(label.index >= 0 && label.index < ColorBoxes);
            return static_cast<std::size_t>(CellBoxes + label.index);
        case LabelArray::VertLine:
            return CellBoxes + ColorBoxes;
        case LabelArray::HorizLine:
            return CellBoxes + ColorBoxes + 1;
        }
        // Reached only when the array is none of the four above, which counts as a broken property
        // too.
        std::abort();
    }

    // All zero at the start, so a label read before it is placed gives 0.
    std::array<Box, CellBoxes + ColorBoxes + 2> boxes_{};
    // Starts at 1 because cell 0 counts as present before the first CreateLabel.
    int cells_ = 1;
    float pictureTop_ = 0;
};

class CheckingHost final : public templates::TemplateWindowHost {
public:
    // Hands out the host's own window each time, so the host must outlive every use of the
    // reference.
    templates::TemplateWindow& HideWindow() override { return window; }
    CheckingWindow window;
};

// Whether the text, past its blanks and one sign, begins as a number does.
bool beginsWithNumber(std::string_view text) {
    // Blanks are skipped only before the sign: "  -.5" counts as a number, while "- 5", "+-5" and
    // a lone "." do not. A carriage return is not a blank here.
    std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) {
        return false;
    }
    if (text[start] == '+' || text[start] == '-') {
        ++start;
    }
    // The bounds test comes first, so the caller may ask about a place past the end, as start + 1
    // is for a text that ends in its point.
    const auto digit = [&](std::size_t at) {
        return at < text.size() && text[at] >= '0' && text[at] <= '9';
    };
    return digit(start) || (start < text.size() && text[start] == '.' && digit(start + 1));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    // The six box texts, separated by line breaks; missing ones are empty.
    std::string_view texts[Boxes];
    std::string_view rest = input;
    // "12\n7" gives "12", "7" and four empty texts. Without a break, end is npos and substr takes
    // all that remains. Whatever follows a sixth break reaches no box.
    for (std::string_view& text : texts) {
        const std::size_t end = rest.find('\n');
        text = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    }

    for (const std::string_view text : texts) {
        const double value = templates::LeadingNumber(text);
        MustHold(!std::isnan(value));
        // The rule is checked one way only, since a text that does begin as a number may still be
        // worth 0.
        if (!beginsWithNumber(text)) {
            MustHold(value == 0);
        }
    }
    // The whole input is read as well, because it can hold line breaks, which the split texts
    // never do.
    const double whole = templates::LeadingNumber(input);
    MustHold(!std::isnan(whole));

    const templates::SettingsTexts settingsTexts{texts[0], texts[1], texts[2],
                                                 texts[3], texts[4], texts[5]};
    const templates::TemplateSettings settings = templates::CaptureSettings(settingsTexts);
    MustHold(settings.TemplateBackColor >= 0 && settings.TemplateBackColor <= 0xFFFFFF);
    // These are the sizes after typed values have been brought into range. The space between cells
    // may be negative down to its limit, but the side may not.
    const templates::LayoutSizes sizes = templates::UsableSizes(settings);
    MustHold(sizes.side >= 0 && sizes.side <= templates::LargestCellSide);
    MustHold(sizes.between >= templates::MostNegativeCellBetween &&
             sizes.between <= templates::LargestCellBetween);
    MustHold(sizes.fontSize >= templates::SmallestFontSize &&
             sizes.fontSize <= templates::LargestFontSize);

    // Built once and shared by all inputs, as nothing changes it. Palette 1, colour 1 gets 17 *
    // 0x010307 = 0x113377; the remainder keeps larger products within 24 bits.
    static const palette::PaletteTable palettes = [] {
        palette::PaletteTable table;
        for (int p = 1; p <= palette::PaletteCount; ++p) {
            for (int k = 1; k <= palette::ColorsPerPalette; ++k) {
                table(p, k) = (p * 16 + k) * 0x010307 % 0x1000000;
            }
        }
        return table;
    }();
    // Each choice lies from 1 to 15, as the remainder is 0 to 14: palette 1, column 1, row 1 gives
    // 1 + 3 = 4. The table takes the column before the row.
    static const palette::ColorChoiceTable choices = [] {
        palette::ColorChoiceTable table;
        for (int p = 1; p <= palette::PaletteCount; ++p) {
            for (int row = 1; row <= palette::PictureSide; ++row) {
                for (int column = 1; column <= palette::PictureSide; ++column) {
                    table(p, column, row) = static_cast<std::int16_t>(1 + (column + row + p) % 15);
                }
            }
        }
        return table;
    }();
    // The first byte also picks the options, so both layouts are tried.
    const bool quarters = size > 0 && (data[0] & 1) != 0;
    // A fresh host for each input, so no label count or place is carried over and a failure
    // depends on its own input alone.
    CheckingHost host;
    // The input's length picks the palette, counted from 1: with sixteen palettes, 16 bytes give
    // palette 1 and 17 bytes give palette 2.
    const auto built = templates::BuildTemplate(
        host, 1 + static_cast<int>(size % palette::PaletteCount), settingsTexts,
        {templates::Numbers::On, quarters ? templates::Quarters::On : templates::Quarters::Off},
        palettes, choices);
    // No typed text may make the build fail, however odd it is.
    MustHold(built.has_value());
    return 0;
}
