#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "chart/ChartDocument.h"
#include "palette/Mapping.h"
#include "palette/PaletteTable.h"
#include "platform/ColorValue.h"
#include "template/TemplateWindow.h"

namespace tessarine::templates {

// The texts of the main window's six settings boxes, as typed.
struct SettingsTexts {
    std::string_view CellSide;
    std::string_view CellFontSize;
    std::string_view CellBetween;
    std::string_view R;
    std::string_view G;
    std::string_view B;
};

enum class Numbers { Off, On };
enum class Quarters { Off, On };

struct ChartOptions {
    Numbers numbers = Numbers::On;
    Quarters quarters = Quarters::Off;
};

// The four settings that a build captures: the sizes are the leading numbers as read, the
// back colour is packed from the three channels.
struct TemplateSettings {
    double CellSide = 0;
    double CellFontSize = 0;
    double CellBetween = 0;
    RGBValue TemplateBackColor = 0;
};

// Limits that keep the window within 16384 x 16384 pixels and the fonts usable whatever
// is typed. The largest window, with quarters, is 15.72 / 15 * (40 * 256 + 35 * 128)
// = 15427 pixels wide and 15.72 / 15 * (33 * 384 + 256) + 305 / 15 = 13569 pixels high.
// A gap may be negative: cells then overlap, and only a size that would come out below
// 0 is held at 0. The most negative gap keeps every place within the same bounds.
inline constexpr double LargestCellSide = 256;
inline constexpr double LargestCellBetween = 128;
inline constexpr double MostNegativeCellBetween = -LargestCellBetween;
inline constexpr double SmallestFontSize = 1;
inline constexpr double LargestFontSize = 500;

// The sizes a build lays the window out with: the settings as read, brought within the
// limits above (a side that is not a number or is negative counts as 0, a font size is
// at least a point).
struct LayoutSizes {
    double side = 0;
    double fontSize = SmallestFontSize;
    double between = 0;
};
LayoutSizes UsableSizes(const TemplateSettings& settings);

// The number that a text begins with: leading blanks are skipped, one sign may stand
// before the digits, '.' is the decimal point in every locale, an exponent is taken, and
// reading stops at the first character that cannot continue the number. A text that
// does not begin with a number gives 0; a number too large for a double gives infinity.
double LeadingNumber(std::string_view text);

// Reads the four settings from the texts, in the order CellSide, CellFontSize,
// CellBetween, then red, green and blue. The sizes are kept as read, negative or huge;
// each channel is rounded half to even, saturated to 0..32767 and packed.
TemplateSettings CaptureSettings(const SettingsTexts& texts);

// Builds the chart of `palette` (1..16) from the last mapping and shows the window.
// Returns the captured settings, or nothing when the palette number is out of range or
// the choices of that palette are not all colour numbers 1..15 (no mapping has run): then
// no window is created, hidden or changed.
std::optional<TemplateSettings> BuildTemplate(TemplateWindowHost& host, int palette,
                                              const SettingsTexts& texts, ChartOptions options,
                                              const palette::PaletteTable& PaletteColors,
                                              const palette::ColorChoiceTable& ColorChoice);

// The same from a chart document, the one that saved and printed charts are made from too:
// its palette number, its cells' numbers and its colours. Every document's numbers are
// colour numbers, so it always builds.
TemplateSettings BuildTemplate(TemplateWindowHost& host, const chart::ChartDocument& document,
                               const SettingsTexts& texts, ChartOptions options);

// Colours and numbers the cells (index (row - 1) * 32 + column - 1) of a chart built with
// these settings and options anew from the document, and their pixels in the small
// picture, as a build would; nothing else of the window changes.
void RebuildTemplateCells(TemplateWindow& window, const chart::ChartDocument& document,
                          const TemplateSettings& settings, ChartOptions options,
                          const std::vector<int>& cells);
// Every cell, its pixel and the fifteen legend entries in the document's colours, as a
// build would colour them (the palette's colours changed, the numbers did not); nothing
// else of the window changes.
void RecolourTemplate(TemplateWindow& window, const chart::ChartDocument& document,
                      const TemplateSettings& settings, ChartOptions options);
} // namespace tessarine::templates

namespace tessarine::chart {
// The builder's settings and steps are named with the chart they lay out.
using templates::BuildTemplate;
using templates::CaptureSettings;
using templates::ChartOptions;
using templates::LargestCellBetween;
using templates::LargestCellSide;
using templates::LargestFontSize;
using templates::LayoutSizes;
using templates::LeadingNumber;
using templates::MostNegativeCellBetween;
using templates::Numbers;
using templates::Quarters;
using templates::RebuildTemplateCells;
using templates::SettingsTexts;
using templates::SmallestFontSize;
using templates::TemplateSettings;
using templates::UsableSizes;
} // namespace tessarine::chart
