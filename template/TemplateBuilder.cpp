#include "template/TemplateBuilder.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>

#include "palette/Color.h"

namespace tessarine::templates {
namespace {

using palette::ColorsPerPalette;
using palette::PaletteCount;
using palette::PictureSide;

// The numbers of the chart take this shift of every channel as their text colour.
constexpr std::int32_t NumberColorShift = 100;
// The quarters split moves the second half of the rows and columns: 32 / 2 + 1.
constexpr int FirstMovedLine = PictureSide / 2 + 1;
// The legend, the caption and the small picture stand in the column 35 pitches from the
// left; the legend labels are 5 cells wide and 2 cells high.
constexpr double LegendColumn = 35;
constexpr double LegendWidthInCells = 5;
constexpr double LegendHeightInCells = 2;
// Cells 16 and 512 are the last of the left half of row 1 and of the top half of column 32.
constexpr int CellLeftOfVerticalBar = PictureSide / 2;
constexpr int CellAboveHorizontalBar = PictureSide * (PictureSide / 2);
constexpr int LastCell = PictureSide * PictureSide;
// The window's outer size: content pixels times 15.72 twips, plus 305 twips of frame and
// title bar on the height only.
constexpr double TwipsPerContentPixel = 15.72;
constexpr double FrameTwips = 305;
// A window that already holds its cells holds far more than this many elements.
constexpr int CellsOfAFreshWindow = 5;
constexpr double LargestChannel = std::numeric_limits<std::int16_t>::max();
// Exponents beyond this decide nothing more: the value is 0 or infinity either way.
constexpr long LargestExponentDigitsValue = 100000;

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// from_chars reports a number out of the range of a double without giving a value. The
// number's decimal magnitude tells which end it lies at: the place of its first non-zero
// digit, shifted by the exponent.
double outOfRangeValue(std::string_view number) {
    std::size_t position = 0;
    long magnitude = 0;
    bool seenNonZero = false;
    while (position < number.size() && isDigit(number[position])) {
        if (number[position] != '0') {
            seenNonZero = true;
        }
        if (seenNonZero) {
            ++magnitude;
        }
        ++position;
    }
    if (position < number.size() && number[position] == '.') {
        ++position;
        while (position < number.size() && isDigit(number[position])) {
            if (!seenNonZero) {
                --magnitude;
                seenNonZero = number[position] != '0';
            }
            ++position;
        }
    }
    long exponent = 0;
    if (position < number.size() && (number[position] == 'e' || number[position] == 'E')) {
        ++position;
        bool negative = false;
        if (position < number.size() && (number[position] == '+' || number[position] == '-')) {
            negative = number[position] == '-';
            ++position;
        }
        while (position < number.size() && isDigit(number[position])) {
            exponent =
                std::min(exponent * 10 + (number[position] - '0'), LargestExponentDigitsValue);
            ++position;
        }
        exponent = negative ? -exponent : exponent;
    }
    return magnitude + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

// A setting brought within [smallest, largest]; one that is not a number counts as 0.
double withinLimits(double value, double smallest, double largest) {
    if (std::isnan(value)) {
        return 0;
    }
    return std::clamp(value, smallest, largest);
}

// A width or height worked out from the sizes: one that would be negative is 0.
float extent(double value) {
    return static_cast<float>(std::max(value, 0.0));
}

double usableFontSize(double value) {
    if (!(value >= SmallestFontSize)) {
        return SmallestFontSize;
    }
    return std::min(value, LargestFontSize);
}

std::int16_t usableChannel(double value) {
    // Clamped before rounding so that the rounding never sees an infinity.
    const double clamped = std::clamp(value, 0.0, LargestChannel);
    return static_cast<std::int16_t>(palette::RoundHalfEven(clamped));
}

bool choicesAreColorNumbers(const palette::ColorChoiceTable& ColorChoice, int palette) {
    for (int row = 1; row <= PictureSide; ++row) {
        for (int column = 1; column <= PictureSide; ++column) {
            const int n = ColorChoice(palette, column, row);
            if (n < 1 || n > ColorsPerPalette) {
                return false;
            }
        }
    }
    return true;
}

float single(double value) {
    return static_cast<float>(value);
}

LabelId cellAt(int row, int column) {
    return LabelId::Cell(PictureSide * (row - 1) + column);
}

// Colours one cell or legend label and, with numbers on, marks it with its colour number.
void colourAndNumber(TemplateWindow& window, LabelId label, RGBValue colour, int number,
                     ChartOptions options, float fontSize) {
    window.SetBackColor(label, colour);
    if (options.numbers == Numbers::On) {
        window.SetForeColor(label, palette::RGBPlus(colour, NumberColorShift));
        window.SetFontSize(label, fontSize);
        window.SetCaption(label, std::to_string(number));
    } else {
        window.SetCaption(label, "");
    }
}

} // namespace

double LeadingNumber(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size() && isBlank(text[start])) {
        ++start;
    }
    bool negative = false;
    if (start < text.size() && (text[start] == '+' || text[start] == '-')) {
        negative = text[start] == '-';
        ++start;
    }
    const std::string_view number = text.substr(start);
    // Only digits, or a point followed by a digit, begin a number: "inf", "nan" and hex
    // prefixes are letters here like any others.
    const bool beginsWithDigit = !number.empty() && isDigit(number[0]);
    const bool beginsWithPoint = number.size() >= 2 && number[0] == '.' && isDigit(number[1]);
    if (!beginsWithDigit && !beginsWithPoint) {
        return 0;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value,
                                              std::chars_format::general);
    if (error == std::errc::result_out_of_range) {
        value = outOfRangeValue(number.substr(0, static_cast<std::size_t>(end - number.data())));
    } else if (error != std::errc{}) {
        value = 0;
    }
    return negative ? -value : value;
}

LayoutSizes UsableSizes(const TemplateSettings& settings) {
    return LayoutSizes{
        .side = withinLimits(settings.CellSide, 0, LargestCellSide),
        .fontSize = usableFontSize(settings.CellFontSize),
        .between = withinLimits(settings.CellBetween, MostNegativeCellBetween, LargestCellBetween),
    };
}

TemplateSettings CaptureSettings(const SettingsTexts& texts) {
    TemplateSettings settings;
    settings.CellSide = LeadingNumber(texts.CellSide);
    settings.CellFontSize = LeadingNumber(texts.CellFontSize);
    settings.CellBetween = LeadingNumber(texts.CellBetween);
    const std::int16_t red = usableChannel(LeadingNumber(texts.R));
    const std::int16_t green = usableChannel(LeadingNumber(texts.G));
    const std::int16_t blue = usableChannel(LeadingNumber(texts.B));
    settings.TemplateBackColor = palette::RGBPack(red, green, blue);
    return settings;
}

std::optional<TemplateSettings> BuildTemplate(TemplateWindowHost& host, int palette,
                                              const SettingsTexts& texts, ChartOptions options,
                                              const palette::PaletteTable& PaletteColors,
                                              const palette::ColorChoiceTable& ColorChoice) {
    if (palette < 1 || palette > PaletteCount || !choicesAreColorNumbers(ColorChoice, palette)) {
        return std::nullopt;
    }
    return BuildTemplate(host,
                         chart::MakeChartDocument(PaletteColors, ColorChoice, palette, {}, {}),
                         texts, options);
}

TemplateSettings BuildTemplate(TemplateWindowHost& host, const chart::ChartDocument& document,
                               const SettingsTexts& texts, ChartOptions options) {
    const int palette = document.caption.palette;
    const TemplateSettings settings = CaptureSettings(texts);
    const LayoutSizes sizes = UsableSizes(settings);
    const double side = sizes.side;
    const double between = sizes.between;
    const double pitch = side + between;
    const float fontSize = single(sizes.fontSize);

    TemplateWindow& window = host.HideWindow();
    window.SetBackColor(settings.TemplateBackColor);

    if (window.CellCount() < CellsOfAFreshWindow) {
        for (int cell = 1; cell <= LastCell; ++cell) {
            window.CreateLabel(LabelArray::Cell, cell);
            window.SetVisible(LabelId::Cell(cell), true);
        }
        for (int k = 1; k <= ColorsPerPalette; ++k) {
            window.CreateLabel(LabelArray::Colors, k);
            window.SetVisible(LabelId::Colors(k), true);
        }
    }

    // The grid starts one pitch from the left and top edges.
    for (int row = 1; row <= PictureSide; ++row) {
        for (int column = 1; column <= PictureSide; ++column) {
            const LabelId cell = cellAt(row, column);
            const int n = document.NumberAt(row, column);
            window.SetWidth(cell, single(side));
            window.SetHeight(cell, single(side));
            window.SetLeft(cell, single(column * pitch));
            window.SetTop(cell, single(row * pitch));
            colourAndNumber(window, cell, document.ColorOf(n), n, options, fontSize);
        }
    }

    // Rows 17..32 move down and columns 17..32 right by one pitch, which widens the middle
    // gaps to pitch + CellBetween.
    if (options.quarters == Quarters::On) {
        for (int row = FirstMovedLine; row <= PictureSide; ++row) {
            for (int column = 1; column <= PictureSide; ++column) {
                const LabelId cell = cellAt(row, column);
                window.SetTop(cell, single(double{window.Top(cell)} + between + side));
            }
        }
        for (int column = FirstMovedLine; column <= PictureSide; ++column) {
            for (int row = 1; row <= PictureSide; ++row) {
                const LabelId cell = cellAt(row, column);
                window.SetLeft(cell, single(double{window.Left(cell)} + side + between));
            }
        }
    }

    // The legend stacks without gaps from 3 cell sides down: (k + 0.5) * 2 * CellSide.
    for (int k = 1; k <= ColorsPerPalette; ++k) {
        const LabelId legend = LabelId::Colors(k);
        window.SetWidth(legend, single(LegendWidthInCells * side));
        window.SetHeight(legend, single(LegendHeightInCells * side));
        window.SetLeft(legend, single(LegendColumn * pitch));
        window.SetTop(legend, single((k + 0.5) * LegendHeightInCells * side));
        colourAndNumber(window, legend, document.ColorOf(k), k, options, fontSize);
    }

    const LabelId caption = LabelId::Colors(0);
    window.SetWidth(caption, single(LegendWidthInCells * side));
    window.SetHeight(caption, single(LegendHeightInCells * side));
    window.SetLeft(caption, single(LegendColumn * pitch));
    window.SetTop(caption, single(pitch));
    window.SetCaption(caption, "Palette " + std::to_string(palette) + "/16");
    window.SetFontSize(caption, fontSize);

    // The picture's bottom edge lines up with the bottom of the last row of cells.
    const LabelId lastCell = LabelId::Cell(LastCell);
    window.SetPictureLeft(single(LegendColumn * pitch));
    window.SetPictureTop(single(double{window.Top(lastCell)} + double{window.Height(lastCell)} -
                                double{window.PictureHeight()}));
    for (int row = 1; row <= PictureSide; ++row) {
        for (int column = 1; column <= PictureSide; ++column) {
            window.SetPicturePixel(column - 1, row - 1,
                                   document.ColorOf(document.NumberAt(row, column)));
        }
    }
    window.RefreshPicture();

    // The bars overlap one pixel of the cells on each side of the middle gaps.
    const double barLength = PictureSide * side + (PictureSide - 1) * between;
    const double barThickness = between + 2;
    const LabelId leftOfBar = LabelId::Cell(CellLeftOfVerticalBar);
    const LabelId horizLine = LabelId::HorizLine();
    window.SetLeft(horizLine,
                   single(double{window.Left(leftOfBar)} + double{window.Width(leftOfBar)} - 1));
    window.SetWidth(horizLine, extent(barThickness));
    window.SetHeight(horizLine, extent(barLength));
    window.SetTop(horizLine, single(pitch));

    const LabelId aboveBar = LabelId::Cell(CellAboveHorizontalBar);
    const LabelId vertLine = LabelId::VertLine();
    window.SetLeft(vertLine, single(pitch));
    window.SetWidth(vertLine, extent(barLength));
    window.SetTop(vertLine,
                  single(double{window.Top(aboveBar)} + double{window.Height(aboveBar)} - 1));
    window.SetHeight(vertLine, extent(barThickness));

    const LabelId firstLegend = LabelId::Colors(1);
    const double contentHeight = double{window.PictureTop()} + double{window.PictureHeight()};
    const double contentWidth =
        double{window.Left(firstLegend)} + double{window.Width(firstLegend)};
    window.SetOuterSizeTwips(extent(contentWidth * TwipsPerContentPixel),
                             extent(contentHeight * TwipsPerContentPixel + FrameTwips));

    window.ShowModeless();
    return settings;
}

void RebuildTemplateCells(TemplateWindow& window, const chart::ChartDocument& document,
                          const TemplateSettings& settings, ChartOptions options,
                          const std::vector<int>& cells) {
    const float fontSize = single(UsableSizes(settings).fontSize);
    for (const int cell : cells) {
        if (cell < 0 || cell >= PictureSide * PictureSide) {
            continue;
        }
        const int row = cell / PictureSide + 1;
        const int column = cell % PictureSide + 1;
        const int n = document.NumberAt(row, column);
        colourAndNumber(window, cellAt(row, column), document.ColorOf(n), n, options, fontSize);
        window.SetPicturePixel(column - 1, row - 1, document.ColorOf(n));
    }
    window.RefreshPicture();
}

void RecolourTemplate(TemplateWindow& window, const chart::ChartDocument& document,
                      const TemplateSettings& settings, ChartOptions options) {
    std::vector<int> cells(static_cast<std::size_t>(PictureSide * PictureSide));
    std::iota(cells.begin(), cells.end(), 0);
    RebuildTemplateCells(window, document, settings, options, cells);
    const float fontSize = single(UsableSizes(settings).fontSize);
    for (int k = 1; k <= ColorsPerPalette; ++k) {
        colourAndNumber(window, LabelId::Colors(k), document.ColorOf(k), k, options, fontSize);
    }
}

} // namespace tessarine::templates
