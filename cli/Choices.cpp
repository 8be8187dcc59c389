/*
 * Translates between the choice enums and the words that stand for them on the command line and in
 * the JSON. One constant table per enum holds the pairs, and two templates search it: nameOf from
 * value to word, choiceOf from word to value. The public functions only pick the table, so both
 * directions read the same rows and cannot drift apart. CellMarkChoice has no table here;
 * ParseCommandLine derives it from a switch.
 */
#include "cli/Choices.h"

#include <array>
#include <utility>

namespace tessarine::cli {

namespace {

// Count has to equal the number of rows. One too few does not compile, but one too many leaves a
// last pair with a null name, which choiceOf would match to an empty word.
template <typename Choice, std::size_t Count>
using NameTable = std::array<std::pair<Choice, const char*>, Count>;

constexpr NameTable<FitChoice, 4> FitNames{{{FitChoice::Fill, "fill"},
                                            {FitChoice::Fit, "fit"},
                                            {FitChoice::Stretch, "stretch"},
                                            {FitChoice::None, "none"}}};
constexpr NameTable<MethodChoice, 6> MethodNames{{{MethodChoice::Closest, "closest"},
                                                  {MethodChoice::Speckle, "speckle"},
                                                  {MethodChoice::FloydSteinberg, "floyd-steinberg"},
                                                  {MethodChoice::Atkinson, "atkinson"},
                                                  {MethodChoice::Bayer4, "bayer4"},
                                                  {MethodChoice::Bayer8, "bayer8"}}};
constexpr NameTable<MetricChoice, 3> MetricNames{{{MetricChoice::Rgb, "rgb"},
                                                  {MetricChoice::Ciede2000, "ciede2000"},
                                                  {MetricChoice::Oklab, "oklab"}}};
// A changed word here also changes the suffix of the chart files.
constexpr NameTable<ChartFormatChoice, 3> FormatNames{{{ChartFormatChoice::Png, "png"},
                                                       {ChartFormatChoice::Svg, "svg"},
                                                       {ChartFormatChoice::Pdf, "pdf"}}};
constexpr NameTable<TilePaletteChoice, 2> TilePaletteNames{
    {{TilePaletteChoice::Each, "each"}, {TilePaletteChoice::Same, "same"}}};

template <typename Choice, std::size_t Count>
QString nameOf(const NameTable<Choice, Count>& table, Choice choice) {
    for (const auto& [entry, name] : table) {
        if (entry == choice) {
            return QString::fromLatin1(name);
        }
    }
    // Reached when a value has no row in its table: a new enumerator without one compiles and then
    // yields an empty name.
    return {};
}

// Names are matched exactly: the options are written in lower case.
template <typename Choice, std::size_t Count>
std::optional<Choice> choiceOf(const NameTable<Choice, Count>& table, const QString& name) {
    for (const auto& [entry, entryName] : table) {
        if (name == QLatin1String(entryName)) {
            return entry;
        }
    }
    // An empty word or one in other case, such as "PNG", ends here, and the caller decides what
    // error to report.
    return std::nullopt;
}

} // namespace

QString FitName(FitChoice fit) {
    return nameOf(FitNames, fit);
}
QString MethodName(MethodChoice method) {
    return nameOf(MethodNames, method);
}
QString MetricName(MetricChoice metric) {
    return nameOf(MetricNames, metric);
}
QString FormatName(ChartFormatChoice format) {
    return nameOf(FormatNames, format);
}

std::optional<FitChoice> FitFromName(const QString& name) {
    return choiceOf(FitNames, name);
}
std::optional<MethodChoice> MethodFromName(const QString& name) {
    return choiceOf(MethodNames, name);
}
std::optional<MetricChoice> MetricFromName(const QString& name) {
    return choiceOf(MetricNames, name);
}
std::optional<ChartFormatChoice> FormatFromName(const QString& name) {
    return choiceOf(FormatNames, name);
}

QString TilePaletteName(TilePaletteChoice choice) {
    return nameOf(TilePaletteNames, choice);
}

std::optional<TilePaletteChoice> TilePaletteFromName(const QString& name) {
    return choiceOf(TilePaletteNames, name);
}

} // namespace tessarine::cli
