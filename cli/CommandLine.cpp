/*
 * Turns the program's arguments into a result that either carries the settings of a batch run or a
 * text to show with its outcome: help, version or a usage error. ParseCommandLine rewrites the
 * two-word form of --symbols, lets QCommandLineParser split the arguments, and then checks the
 * values one after another, leaving with usageError at the first bad one. Checks between options
 * come after the values they look at are stored, so their order matters. ReadPictureLists is a
 * second step on the settings of a successful parse: it reads the list files named there, adds
 * their pictures to those of the arguments and then cuts the whole down to one share.
 */
#include "cli/CommandLine.h"

#include "cli/HelpText.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QThread>

#include "chart/Tidy.h"
#include "palette/PaletteFiles.h"
#include "palette/PaletteTable.h"

namespace tessarine::cli {

namespace {

// More threads than this only queue for the same cores; the bound also keeps a mistyped
// --jobs 100000 from asking the system for a hundred thousand threads.
constexpr int MaximumJobs = 1024;
// A mosaic has 1 to 8 tiles across and down.
constexpr int MostTiles = 8;
// No two colours lie further apart than this in CIEDE2000 (black and white are about 100),
// so a larger budget would mean nothing more.
constexpr double LargestTidyBudget = 200.0;

// The result is built afresh, so it carries none of the options already read; with this outcome
// only the text has a meaning.
ParsedCommandLine usageError(const QString& reason) {
    ParsedCommandLine parsed;
    parsed.outcome = ParsedCommandLine::Outcome::UsageError;
    parsed.text = reason;
    return parsed;
}

// Joins the names to the value name that the help shows, such as fill|fit|stretch|none. A value
// name also makes the option take a value, but the parser does not hold the value against this
// list: ParseCommandLine does that through the FromName functions, so a new choice has to be added
// in both places.
QString choiceList(const QStringList& names) {
    return names.join(QLatin1Char('|'));
}

// The word that --symbols may take, for charts whose commonest colour is left blank.
const QString BlankCommonest = QStringLiteral("blank-commonest");

// "--symbols blank-commonest" and "--symbols=blank-commonest" as the plain switch and a
// note of the word, so that --symbols alone keeps working as a switch. Only that word is
// taken as the option's value; anything else after --symbols is the next argument.
QStringList withSymbolsWord(const QStringList& arguments, bool* blankCommonest) {
    // The flag is set to true here but not cleared, so the caller has to start it at false.
    QStringList plain;
    for (qsizetype index = 0; index < arguments.size(); ++index) {
        const QString& argument = arguments[index];
        // Only the exact word is rewritten. Any other --symbols=word goes on unchanged, and the
        // parser then rejects it, because --symbols is declared as an option without a value.
        if (argument == QLatin1String("--symbols=") + BlankCommonest) {
            plain << QStringLiteral("--symbols");
            *blankCommonest = true;
        } else if (argument == QLatin1String("--symbols") && index + 1 < arguments.size() &&
                   arguments[index + 1] == BlankCommonest) {
            // The list --symbols blank-commonest a.png becomes --symbols a.png with the flag set.
            // A picture that is itself called blank-commonest can therefore not directly follow
            // --symbols; it can be given after -- instead.
            plain << argument;
            *blankCommonest = true;
            // Steps over the word as well, which would otherwise reach the parser as the name of a
            // picture.
            ++index;
        } else if (argument == QLatin1String("--")) {
            // Everything after -- is a picture name, even one spelled --symbols, so the rest is
            // copied untouched. The -- itself is copied too, since the parser needs it to draw the
            // same line.
            plain << arguments.mid(index);
            break;
        } else {
            // Arguments of no concern here keep their order, which later is the order of the
            // pictures.
            plain << argument;
        }
    }
    return plain;
}

// The count is in the clock's own ticks from its own starting point; only its changing from run to
// run matters, not what time it stands for.
std::uint64_t seedFromClock() {
    const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    return static_cast<std::uint64_t>(ticks);
}

} // namespace

// Reads a text made of the digits 0 to 9 alone; a sign, a space, a decimal point or an empty text
// gives nullopt. Leading zeros are allowed, so 007 gives 7. Callers check their own ranges on the
// 64-bit value before they narrow it.
std::optional<std::uint64_t> WholeNumber(const QString& text) {
    const QByteArray digits = text.toLatin1();
    // The test for an empty text is needed because all_of is true for an empty range. The size is
    // compared with that of the QString so that a conversion which changed the length is refused
    // too.
    if (digits.isEmpty() || digits.size() != text.size() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    // from_chars reports an overflow instead of wrapping: 18446744073709551615 is read, while
    // 18446744073709551616 is an error and not 0.
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(digits.constBegin(), digits.constEnd(), value);
    if (error != std::errc() || end != digits.constEnd()) {
        return std::nullopt; // beyond 64 bits
    }
    return value;
}

// Works in stages: arguments the parser cannot make sense of, then help, then version, then the
// values. It prints nothing and does not end the process; the caller acts on the outcome. Names of
// folders and files are only checked for their form here, and no picture or list is opened.
ParsedCommandLine ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Maps pictures onto Tessarine's sixteen palettes, ranks the palettes "
                       "and writes the results as JSON on standard output, one object per "
                       "picture in the order given, and charts on request.\n\n"
                       "Chart files are named <name>-<hash>-pNN.<format>: the picture's file "
                       "name without its suffix and the first 12 hexadecimal digits of the "
                       "SHA-256 of its path as given, so a picture gets the same names in any "
                       "run or share.\n\n"
                       "Exit status: 0 every picture done; 1 some pictures failed for reasons "
                       "of their own (not loaded, an output name taken); 2 a usage error, "
                       "nothing done; 3 a failure that may pass when tried again (memory ran "
                       "out, or writing met a full disk, a quota or an I/O error); 128+N stopped "
                       "by signal N."));
    // The returned options are kept because help and version are looked up by hand further down,
    // which leaves the printing and the exit status to the caller.
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();

    // An option declared with a default hands that default back from values() when it is not
    // given, so constLast() has an element to return. The options without a default, such as
    // --seed, --out and --tiles, give an empty list then and have to be tested with isSet() before
    // constLast() is called.
    const QCommandLineOption fitOption(
        QStringLiteral("fit"),
        QStringLiteral("How the picture becomes 32 x 32: fill (a centred square, cropped), "
                       "fit (all of it, with bands), stretch, or none (the top-left "
                       "32 x 32, as the main window takes it). Default: fill."),
        choiceList({"fill", "fit", "stretch", "none"}), QStringLiteral("fill"));
    const QCommandLineOption methodOption(
        QStringLiteral("method"),
        QStringLiteral("How each pixel gets its colour. Default: closest."),
        choiceList({"closest", "speckle", "floyd-steinberg", "atkinson", "bayer4", "bayer8"}),
        QStringLiteral("closest"));
    const QCommandLineOption metricOption(
        QStringLiteral("metric"),
        QStringLiteral("How colours are compared; rgb gives what the main window's buttons "
                       "give. Default: rgb."),
        choiceList({"rgb", "ciede2000", "oklab"}), QStringLiteral("rgb"));
    const QCommandLineOption seedOption(
        QStringLiteral("seed"),
        QStringLiteral("Seed of the random draws of a speckled mapping, a whole number from "
                       "0 to 18446744073709551615; every picture starts from it. Default: "
                       "drawn from the clock and given in the output."),
        QStringLiteral("N"));
    const QCommandLineOption paletteOption(
        QStringLiteral("palette"),
        QStringLiteral("Which palettes to chart: a number 1..16, best or all. best is the "
                       "palette with the least RGB error (the main window's first) with "
                       "--metric rgb, and the one with the best score (bestByScore) with "
                       "--metric ciede2000 or oklab. Default: best."),
        QStringLiteral("N|best|all"), QStringLiteral("best"));
    const QCommandLineOption outOption(
        QStringLiteral("out"),
        QStringLiteral("Write a chart file of each charted palette into this folder."),
        QStringLiteral("DIR"));
    const QCommandLineOption saveProjectOption(
        QStringLiteral("save-project"),
        QStringLiteral("Write a Tessarine project (.tessarine) of each picture into this "
                       "folder, to open in the main window."),
        QStringLiteral("DIR"));
    const QCommandLineOption remapOption(
        QStringLiteral("remap"),
        QStringLiteral("Map the pictures of project files anew by --method and --metric "
                       "instead of charting their own mapping and edits."));
    const QCommandLineOption formatOption(
        QStringLiteral("format"),
        QStringLiteral("The chart files' format (with --out). Default: png."),
        choiceList({"png", "svg", "pdf"}), QStringLiteral("png"));
    const QCommandLineOption symbolsOption(
        QStringLiteral("symbols"),
        QStringLiteral("Mark the chart cells with symbols instead of colour numbers (with "
                       "--out), chosen for each chart so that close colours get unlike "
                       "shapes. --symbols blank-commonest leaves the cells of the commonest "
                       "colour empty."));
    const QCommandLineOption tidyOption(
        QStringLiteral("tidy"),
        QStringLiteral("Tidy every chart: specks of one or two cells take a neighbouring "
                       "colour when that raises their CIEDE2000 difference from the picture "
                       "by at most DE (0..%1; %2 is a good start). The palettes' figures are "
                       "then those of the tidied charts.")
            .arg(LargestTidyBudget)
            .arg(chart::DefaultTidyBudget),
        QStringLiteral("DE"));
    // The help text takes its limits from the same range functions that the check further down
    // uses, so the two cannot drift apart. The neutral value appears in the text only and is not
    // given to the parser as a default; an option left out leaves its field as RunSettings starts
    // it. The arg() calls fill the markers from %1 upwards, so their order matters.
    const auto adjustmentOption = [](const char* name, const QString& what, AdjustmentRange range,
                                     double neutral) {
        return QCommandLineOption(QString::fromLatin1(name),
                                  QStringLiteral("%1, in linear light, from %2 to %3. Default: %4.")
                                      .arg(what)
                                      .arg(range.least)
                                      .arg(range.most)
                                      .arg(neutral),
                                  QStringLiteral("N"));
    };
    const QCommandLineOption brightnessOption = adjustmentOption(
        "brightness", QStringLiteral("Brightness of the picture in stops (1 doubles the light)"),
        BrightnessRange(), 0);
    const QCommandLineOption contrastOption = adjustmentOption(
        "contrast", QStringLiteral("Contrast about middle grey (1: twice as steep)"),
        ContrastRange(), 0);
    const QCommandLineOption saturationOption = adjustmentOption(
        "saturation", QStringLiteral("Saturation (-1: grey, 1: twice as colourful)"),
        SaturationRange(), 0);
    const QCommandLineOption gammaOption = adjustmentOption(
        "gamma", QStringLiteral("Gamma (above 1 lightens the middle tones)"), GammaRange(), 1);
    const QCommandLineOption jobsOption(
        QStringLiteral("jobs"),
        QStringLiteral("How many threads work at once, in all: pictures at once, or fewer "
                       "pictures each drawing its pages on several; never more than the "
                       "cores. Default: one per processor core (%1 here).")
            .arg(QThread::idealThreadCount()),
        QStringLiteral("N"));
    const QCommandLineOption tilesOption(
        QStringLiteral("tiles"),
        QStringLiteral("Make a mosaic of W x H charts of 32 x 32, W and H from 1 to %1: the "
                       "picture is fitted to 32W x 32H by --fit (none takes its top-left "
                       "32W x 32H).")
            .arg(MostTiles),
        QStringLiteral("WxH"));
    const QCommandLineOption tilePaletteOption(
        QStringLiteral("tile-palette"),
        QStringLiteral("With --tiles: each tile takes its own best palette by the score "
                       "(each), or all take the one with the best total score (same). "
                       "Default: each."),
        choiceList({"each", "same"}), QStringLiteral("each"));
    const QCommandLineOption quietOption(QStringLiteral("quiet"),
                                         QStringLiteral("Show no progress line on the terminal."));
    const QCommandLineOption palettesOption(
        QStringLiteral("palettes"),
        QStringLiteral("Map onto the 240 colours of this palette file (GIMP .gpl, .hex, JASC "
                       ".pal, Adobe .ase or .json) instead of the built-in palettes."),
        QStringLiteral("FILE"));
    const QCommandLineOption writePalettesOption(
        QStringLiteral("write-palettes"),
        QStringLiteral("Write the palettes in use to this file, in the format its name ends "
                       "in (.gpl, .hex, .pal, .ase or .json). Pictures are optional then."),
        QStringLiteral("FILE"));
    const QCommandLineOption verboseOption(
        QStringLiteral("verbose"),
        QStringLiteral("Also pass on the notes of Qt and of the picture libraries (about the "
                       "runtime folder, damaged JPEG data, ...) to the error stream."));
    const QCommandLineOption filesFromOption(
        QStringLiteral("files-from"),
        QStringLiteral("Also chart the pictures listed in this file, one a line, after those "
                       "of the arguments; - reads the list from standard input. May be given "
                       "more than once."),
        QStringLiteral("FILE"));
    const QCommandLineOption nullOption(
        QStringLiteral("null"),
        QStringLiteral("The lists of --files-from separate their names by NUL bytes (as find "
                       "-print0 writes them) instead of line ends."));
    const QCommandLineOption shardOption(
        QStringLiteral("shard"),
        QStringLiteral("Do only share K of N of the pictures (K from 0 to N-1): each picture's "
                       "share follows from a hash of its path as given, so the N shares of a "
                       "list are disjoint and together the whole list, in any order."),
        QStringLiteral("K/N"));
    const QCommandLineOption overwriteOption(
        QStringLiteral("overwrite"),
        QStringLiteral("Replace output files that were made from another picture (or that "
                       "the output folder's journal does not know); without it they are "
                       "refused and the picture fails."));
    const QCommandLineOption skipExistingOption(
        QStringLiteral("skip-existing"),
        QStringLiteral("Do not do again a picture whose outputs are all in place from a run "
                       "with the same options; its line is written from the journal in "
                       "the output folder."));
    // The options in the order --help lists them, after help and version.
    const QList<QCommandLineOption> options{
        fitOption,       methodOption,        metricOption,      seedOption,       paletteOption,
        outOption,       saveProjectOption,   remapOption,       formatOption,     symbolsOption,
        tidyOption,      brightnessOption,    contrastOption,    saturationOption, gammaOption,
        jobsOption,      tilesOption,         tilePaletteOption, quietOption,      verboseOption,
        palettesOption,  writePalettesOption, filesFromOption,   nullOption,       shardOption,
        overwriteOption, skipExistingOption};
    // The same list goes to the parser and to the help, so an option added to it is both
    // recognised and described. One that is declared above but left out of the list would be
    // unknown to the parser.
    parser.addOptions(options);
    // This list is for HelpText alone and changes nothing in what the parser accepts. The entries
    // made by hand stand first, and the program's own options follow in their order.
    const QList<QCommandLineOption> listed =
        QList<QCommandLineOption>{
            helpOption,
            QCommandLineOption(QStringLiteral("help-all"),
                               QStringLiteral("Displays help including Qt specific options.")),
            versionOption} +
        options;
    parser.addPositionalArgument(QStringLiteral("PICTURE"),
                                 QStringLiteral("The picture files, one or more; project files "
                                                "(.tessarine) are charted as saved."),
                                 QStringLiteral("PICTURE..."));

    // Has to start as false, since withSymbolsWord only ever raises it.
    bool blankCommonest = false;
    // parse() skips the first element as the program's name, so the arguments must begin with it.
    // Unlike process(), it returns false on an unknown option or a missing value, and the caller
    // gets the message as a usage error.
    if (!parser.parse(withSymbolsWord(arguments, &blankCommonest))) {
        return usageError(parser.errorText());
    }
    // Asked before any value is checked, so --help together with --fit nonsense still shows the
    // help. An unknown option beside --help has already ended in a usage error above.
    if (parser.isSet(helpOption)) {
        ParsedCommandLine parsed;
        parsed.outcome = ParsedCommandLine::Outcome::Help;
        // The name in the usage line is the one the program was started by, taken from the
        // application object and not from the arguments parameter; the fixed name stands in when
        // that list is empty.
        const QStringList given = QCoreApplication::arguments();
        parsed.text = HelpText(
            QStringLiteral("Usage: %1 [options] PICTURE...")
                .arg(given.isEmpty() ? QStringLiteral("tessarine-chart") : given.constFirst()),
            parser.applicationDescription(), listed,
            {{QStringLiteral("PICTURE"),
              QStringLiteral("The picture files, one or more; project files (.tessarine) are "
                             "charted as saved.")}},
            TerminalWidth());
        return parsed;
    }
    // With both --help and --version given, help wins. The name and version come from
    // QCoreApplication and so must be set before this is called.
    if (parser.isSet(versionOption)) {
        ParsedCommandLine parsed;
        parsed.outcome = ParsedCommandLine::Outcome::Version;
        parsed.text = QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(),
                                                    QCoreApplication::applicationVersion());
        return parsed;
    }

    // The settings below are a reference into this result and are filled in step by step. Each
    // early return builds another result, so a half-filled one does not leave this function.
    ParsedCommandLine parsed;
    parsed.outcome = ParsedCommandLine::Outcome::Run;
    RunSettings& settings = parsed.settings;

    // An option given twice counts with its last value, as in most command-line programs.
    const auto fit = FitFromName(parser.values(fitOption).constLast());
    if (!fit) {
        return usageError(QStringLiteral("--fit takes fill, fit, stretch or none."));
    }
    settings.fit = *fit;
    const auto method = MethodFromName(parser.values(methodOption).constLast());
    if (!method) {
        return usageError(QStringLiteral(
            "--method takes closest, speckle, floyd-steinberg, atkinson, bayer4 or bayer8."));
    }
    settings.method = *method;
    const auto metric = MetricFromName(parser.values(metricOption).constLast());
    if (!metric) {
        return usageError(QStringLiteral("--metric takes rgb, ciede2000 or oklab."));
    }
    settings.metric = *metric;

    // --seed has no default the parser could return, hence the test. The clock is read once per
    // parse and the seed kept in the settings, so it stays the same for the whole run.
    if (parser.isSet(seedOption)) {
        const auto seed = WholeNumber(parser.values(seedOption).constLast());
        if (!seed) {
            return usageError(
                QStringLiteral("--seed takes a whole number from 0 to 18446744073709551615."));
        }
        settings.seed = *seed;
    } else {
        settings.seed = seedFromClock();
    }

    const QString paletteText = parser.values(paletteOption).constLast();
    if (paletteText == QLatin1String("best")) {
        settings.charted = ChartedPalettes::Best;
    } else if (paletteText == QLatin1String("all")) {
        settings.charted = ChartedPalettes::All;
    } else {
        // The range is checked on the 64-bit number before the cast to int; 4294967297 would
        // otherwise narrow to 1 and chart the first palette. The number is stored as typed,
        // counting from 1.
        const auto number = WholeNumber(paletteText);
        if (!number || *number < 1 || *number > palette::PaletteCount) {
            return usageError(QStringLiteral("--palette takes a number 1..16, best or all."));
        }
        settings.charted = ChartedPalettes::One;
        settings.chartedPalette = static_cast<int>(*number);
    }

    // An empty folder name means not given to the checks below, so a name typed as empty is
    // refused here and not taken for a missing option.
    if (parser.isSet(outOption)) {
        settings.outDirectory = parser.values(outOption).constLast();
        if (settings.outDirectory.isEmpty()) {
            return usageError(QStringLiteral("--out takes the name of a folder."));
        }
    }
    if (parser.isSet(saveProjectOption)) {
        settings.projectDirectory = parser.values(saveProjectOption).constLast();
        if (settings.projectDirectory.isEmpty()) {
            return usageError(QStringLiteral("--save-project takes the name of a folder."));
        }
    }
    settings.remap = parser.isSet(remapOption);
    const auto format = FormatFromName(parser.values(formatOption).constLast());
    if (!format) {
        return usageError(QStringLiteral("--format takes png, svg or pdf."));
    }
    settings.format = *format;
    // The flag can only be true when withSymbolsWord also passed on a --symbols, so it matters
    // only in the second test. No --symbols gives numbers, --symbols alone gives symbols, and with
    // the word the commonest colour stays blank.
    settings.marks = !parser.isSet(symbolsOption) ? CellMarkChoice::Numbers
                     : blankCommonest             ? CellMarkChoice::SymbolsBlankCommonest
                                                  : CellMarkChoice::Symbols;
    // Options that shape chart files would silently do nothing without a folder to write to.
    if (settings.outDirectory.isEmpty() &&
        (parser.isSet(formatOption) || parser.isSet(symbolsOption))) {
        // isSet() tells whether an option was typed, not whether its value differs from the
        // default, so even --format png is refused without a folder.
        return usageError(QStringLiteral("--format and --symbols shape chart files; give "
                                         "--out DIR as well."));
    }

    if (parser.isSet(tilesOption)) {
        const QString text = parser.values(tilesOption).constLast();
        // At most nine digits a side keeps each number at or below 999999999, which fits an int,
        // so the toInt() calls below cannot overflow. The expression is static so that it is
        // compiled once.
        static const QRegularExpression grid(QStringLiteral("^([0-9]{1,9})[xX]([0-9]{1,9})$"));
        const QRegularExpressionMatch match = grid.match(text);
        if (!match.hasMatch()) {
            return usageError(QStringLiteral("--tiles takes WxH, the tiles across and down, "
                                             "such as 3x2; \"%1\" is not of that form.")
                                  .arg(text));
        }
        const int columns = match.captured(1).toInt();
        const int rows = match.captured(2).toInt();
        // Texts such as 0x2 or 9x1 have the right form and are turned away only here, with a
        // message about the range.
        if (columns < 1 || columns > MostTiles || rows < 1 || rows > MostTiles) {
            // The first arg() fills both places of %1. The last one fills %2 and %3 together with
            // the text as typed, so 09x1 is reported as 09 x 1.
            return usageError(QStringLiteral("--tiles takes 1 to %1 tiles across and 1 to %1 "
                                             "down, not %2 x %3.")
                                  .arg(MostTiles)
                                  .arg(match.captured(1), match.captured(2)));
        }
        // Both numbers are at least 1 here, and a column count of 0 stands for no mosaic. The
        // checks below rely on that, so they have to come after this.
        settings.tileColumns = columns;
        settings.tileRows = rows;
    }
    // The value is checked even when there is no mosaic, so a misspelt name is reported before the
    // missing --tiles.
    const auto tilePalette = TilePaletteFromName(parser.values(tilePaletteOption).constLast());
    if (!tilePalette) {
        return usageError(QStringLiteral("--tile-palette takes each or same."));
    }
    settings.tilePalette = *tilePalette;
    if (settings.tileColumns == 0 && parser.isSet(tilePaletteOption)) {
        return usageError(QStringLiteral("--tile-palette chooses the palettes of a mosaic's "
                                         "tiles; give --tiles WxH as well."));
    }
    // Tidying works on one chart's mapping; a mosaic's tiles are mapped and ranked together.
    if (settings.tileColumns > 0 && parser.isSet(tidyOption)) {
        return usageError(QStringLiteral("--tidy does not work on mosaics; leave out --tidy or "
                                         "--tiles."));
    }

    if (parser.isSet(tidyOption)) {
        bool ok = false;
        const double budget = parser.values(tidyOption).constLast().toDouble(&ok);
        if (!ok || !std::isfinite(budget) || budget < 0 || budget > LargestTidyBudget) {
            return usageError(QStringLiteral("--tidy takes a CIEDE2000 budget from 0 to %1.")
                                  .arg(LargestTidyBudget));
        }
        settings.tidyBudget = budget;
    }

    // Each row ties an option to its range and to the field it fills, so that one loop checks all
    // four. The rows hold a reference and a pointer, both to things that live until this function
    // returns.
    const struct {
        const QCommandLineOption& option;
        AdjustmentRange range;
        double* value;
    } adjustments[] = {
        {brightnessOption, BrightnessRange(), &settings.adjustments.brightness},
        {contrastOption, ContrastRange(), &settings.adjustments.contrast},
        {saturationOption, SaturationRange(), &settings.adjustments.saturation},
        {gammaOption, GammaRange(), &settings.adjustments.gamma},
    };
    // An option left out is passed over, which keeps the field's starting value. A value is
    // written only after it has passed its check.
    for (const auto& adjustment : adjustments) {
        if (!parser.isSet(adjustment.option)) {
            continue;
        }
        bool ok = false;
        const double value = parser.values(adjustment.option).constLast().toDouble(&ok);
        if (!ok || !std::isfinite(value) || value < adjustment.range.least ||
            value > adjustment.range.most) {
            // The option's first name goes into the message, so a bad contrast is reported as
            // --contrast with the limits of contrast.
            return usageError(QStringLiteral("--%1 takes a number from %2 to %3.")
                                  .arg(adjustment.option.names().constFirst())
                                  .arg(adjustment.range.least)
                                  .arg(adjustment.range.most));
        }
        *adjustment.value = value;
    }

    // The default is the number of cores and is not held to MaximumJobs; that bound applies to a
    // number typed by the user.
    settings.jobs = QThread::idealThreadCount();
    if (parser.isSet(jobsOption)) {
        const auto jobs = WholeNumber(parser.values(jobsOption).constLast());
        if (!jobs || *jobs < 1 || *jobs > MaximumJobs) {
            return usageError(
                QStringLiteral("--jobs takes a number from 1 to %1.").arg(MaximumJobs));
        }
        settings.jobs = static_cast<int>(*jobs);
    }
    // Guards the default: whatever the system reports, the batch gets at least one thread. A
    // number from --jobs is already 1 or more.
    settings.jobs = std::max(settings.jobs, 1);
    settings.quiet = parser.isSet(quietOption);
    settings.verbose = parser.isSet(verboseOption);

    if (parser.isSet(palettesOption)) {
        settings.palettesFile = parser.values(palettesOption).constLast();
        if (settings.palettesFile.isEmpty()) {
            return usageError(QStringLiteral("--palettes takes the name of a palette file."));
        }
    }
    if (parser.isSet(writePalettesOption)) {
        settings.writePalettesFile = parser.values(writePalettesOption).constLast();
        // The format follows from the ending of the name, so a file name without a known ending is
        // refused now and not after the pictures have been worked on.
        if (!palette::PaletteFileFormatOf(settings.writePalettesFile.toStdString())) {
            return usageError(QStringLiteral("--write-palettes takes a file name ending in "
                                             ".gpl, .hex, .pal, .ase or .json."));
        }
    }

    // A mosaic's project is not written by this program; saying so beats a folder left empty.
    if (settings.tileColumns > 0 && parser.isSet(saveProjectOption)) {
        return usageError(QStringLiteral("--save-project does not work on mosaics; leave out "
                                         "--save-project or --tiles."));
    }

    // Here all the values count, not just the last, and they stay in the order given. Without the
    // option the list is empty.
    settings.pictureLists = parser.values(filesFromOption);
    // A second - would find standard input already read to its end.
    if (settings.pictureLists.count(QStringLiteral("-")) > 1) {
        return usageError(QStringLiteral("--files-from - reads standard input, which can be "
                                         "read once only."));
    }
    if (std::any_of(settings.pictureLists.begin(), settings.pictureLists.end(),
                    [](const QString& list) { return list.isEmpty(); })) {
        return usageError(QStringLiteral("--files-from takes the name of a list file, or -."));
    }
    // One separator holds for all the lists, so NUL-separated and line-separated lists cannot be
    // mixed in one run.
    if (parser.isSet(nullOption)) {
        if (settings.pictureLists.isEmpty()) {
            return usageError(QStringLiteral("--null describes the lists of --files-from; give "
                                             "--files-from FILE as well."));
        }
        settings.listSeparator = ListSeparator::Nul;
    }
    // The text is split at its first slash: 1/4 gives index 1 and count 4. In 1/2/4 the part after
    // that slash is 2/4, which is no whole number and is refused. Without a slash both stay empty.
    // A count of 0 is refused as well, because 0 in the settings means that the list is not shared
    // out.
    if (parser.isSet(shardOption)) {
        const QString text = parser.values(shardOption).constLast();
        const qsizetype slash = text.indexOf(QLatin1Char('/'));
        const auto index = slash < 0 ? std::nullopt : WholeNumber(text.left(slash));
        const auto count = slash < 0 ? std::nullopt : WholeNumber(text.mid(slash + 1));
        if (!index || !count || *count == 0) {
            return usageError(QStringLiteral("--shard takes K/N, share K of N shares, such as "
                                             "0/4; \"%1\" is not of that form.")
                                  .arg(text));
        }
        // Shares count from 0, so 3/4 is the last of four and 4/4 is refused. The count is at
        // least 1 here, so the subtraction in the message cannot wrap around.
        if (*index >= *count) {
            return usageError(QStringLiteral("--shard %1: the shares of %2 are 0 to %3.")
                                  .arg(text)
                                  .arg(*count)
                                  .arg(*count - 1));
        }
        // Only noted here; the list is cut down in ReadPictureLists, once all the names are known.
        settings.shareIndex = *index;
        settings.shareCount = *count;
    }
    settings.overwrite = parser.isSet(overwriteOption);
    settings.skipExisting = parser.isSet(skipExistingOption);
    // What is already done is known from the outputs and the journal in an output folder, so at
    // least one of the two folders has to be given.
    if (settings.skipExisting && settings.outDirectory.isEmpty() &&
        settings.projectDirectory.isEmpty()) {
        return usageError(QStringLiteral("--skip-existing skips pictures whose output files "
                                         "are in place; give --out DIR or --save-project DIR "
                                         "as well."));
    }

    settings.pictures = parser.positionalArguments();
    // A list counts by being named, not by what it holds, since it has not been read yet. An empty
    // list file therefore passes this check and can leave a run without pictures. --write-palettes
    // alone is enough work for a run.
    if (settings.pictures.isEmpty() && settings.pictureLists.isEmpty() &&
        settings.writePalettesFile.isEmpty()) {
        return usageError(QStringLiteral("Give one or more picture files."));
    }
    return parsed;
}

// Changes the settings in place and is meant to be called once, after a parse whose outcome is
// Run; a second call would append the lists' names again. On an error it stops at that list, with
// the names of the lists before it already added and no share taken.
platform::Expected<void, QString> ReadPictureLists(RunSettings& settings) {
    for (const QString& list : settings.pictureLists) {
        auto names = ReadPictureList(list, settings.listSeparator);
        if (!names) {
            return platform::Unexpected(std::move(names).error());
        }
        // Appending keeps the arguments' pictures first and then the lists in the order they were
        // given, which is the order the batch writes its lines in. Nothing here removes a name
        // that comes up twice.
        settings.pictures.append(*names);
    }
    // Done after all the lists are in, so that pictures from the arguments are shared out by the
    // same rule as listed ones. A count of 0 means no --shard was given and keeps every picture.
    // With more shares than pictures, some shares are empty.
    if (settings.shareCount > 0) {
        settings.pictures =
            PicturesOfShare(settings.pictures, settings.shareIndex, settings.shareCount);
    }
    return {};
}

} // namespace tessarine::cli
