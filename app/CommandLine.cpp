/*
 * Turns the program's arguments into a CommandLine value and later acts on it.
 * ParseCommandLineBeforeStart runs ParseCommandLine under a short-lived application object and
 * gives back either an Exit with its text or a Start with an optional file name. Parsing neither
 * prints nor ends the program: PrintCommandLineText writes the text of an Exit, and
 * ApplyCommandLine hands the named file to the main window.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <cstdio>

#include <QCommandLineParser>
#include <QCoreApplication>

#include "app/JobOwner.h"
#include "app/frmMain.h"
#include "job/qt/ProjectFile.h"

namespace tessarine {

namespace {

constexpr const char* ProgramVersion = TESSARINE_VERSION;

// The options that QApplication takes out of the arguments for itself.
bool isToolkitOption(const QString& argument) {
    static const QStringList options = {
        QStringLiteral("platform"),
        QStringLiteral("platformpluginpath"),
        QStringLiteral("platformtheme"),
        QStringLiteral("plugin"),
        QStringLiteral("qwindowgeometry"),
        QStringLiteral("qwindowicon"),
        QStringLiteral("qwindowtitle"),
        QStringLiteral("reverse"),
        QStringLiteral("session"),
        QStringLiteral("display"),
        QStringLiteral("geometry"),
        QStringLiteral("style"),
        QStringLiteral("stylesheet"),
        QStringLiteral("widgetcount"),
        QStringLiteral("name"),
        QStringLiteral("title"),
        QStringLiteral("visual"),
        QStringLiteral("ncols"),
        QStringLiteral("cmap"),
        QStringLiteral("nograb"),
        QStringLiteral("dograb"),
        QStringLiteral("sync"),
        QStringLiteral("fn"),
        QStringLiteral("font"),
        QStringLiteral("bg"),
        QStringLiteral("background"),
        QStringLiteral("fg"),
        QStringLiteral("foreground"),
        QStringLiteral("btn"),
        QStringLiteral("button"),
        QStringLiteral("qmljsdebugger"),
        QStringLiteral("testability"),
    };
    // A word without a leading dash is a file name or the value of an option before it, so it
    // doesn't count as an option itself.
    if (!argument.startsWith(u'-')) {
        return false;
    }
    // One or two dashes are accepted and a value joined by an equals sign is cut off:
    // "--style=fusion" becomes "style=fusion" and then "style". The rest has to equal a list entry
    // in full, so "-styles" is not taken for "-style".
    QString name = argument.mid(argument.startsWith(QStringLiteral("--")) ? 2 : 1);
    name = name.section(u'=', 0, 0);
    return options.contains(name);
}

void describe(QCommandLineParser& parser) {
    parser.setApplicationDescription(
        QStringLiteral("Maps a 32 x 32 picture onto sixteen palettes and shows a numbered "
                       "colour chart."));
    parser.addPositionalArgument(QStringLiteral("picture"),
                                 QStringLiteral("A picture file to load at start, or a "
                                                "project (.tessarine) to open."),
                                 QStringLiteral("[PICTURE|PROJECT]"));
}

} // namespace

CommandLine ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    describe(parser);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    CommandLine command;
    // parse() rather than process(): the caller decides where the text goes and when the
    // program ends, and the parsing can be tested.
    if (!parser.parse(arguments) || parser.positionalArguments().size() > 1) {
        // The parser has no error text when two file names are its only trouble, so that case gets
        // a sentence of its own. With an unknown option as well, the parser's own text is shown
        // instead.
        const QString problem =
            parser.positionalArguments().size() > 1 && parser.errorText().isEmpty()
                ? QStringLiteral("Only one picture can be named.")
                : parser.errorText();
        command.next = CommandLine::Next::Exit;
        command.exitStatus = CommandLine::UsageStatus;
        command.text = problem + QStringLiteral("\n\n") + parser.helpText();
        command.textIsError = true;
        return command;
    }
    // Reached only when the whole line was understood, so --help beside an unknown option is still
    // a usage error. Help wins over --version when both are given, and both keep the exit status
    // 0.
    if (parser.isSet(help)) {
        command.next = CommandLine::Next::Exit;
        command.text = parser.helpText();
        return command;
    }
    if (parser.isSet(version)) {
        command.next = CommandLine::Next::Exit;
        command.text = QStringLiteral("tessarine %1\n").arg(QString::fromLatin1(ProgramVersion));
        return command;
    }
    if (!parser.positionalArguments().isEmpty()) {
        command.picture = parser.positionalArguments().first();
    }
    return command;
}

CommandLine ParseCommandLineBeforeStart(int argc, char** argv) {
    // The parser's texts name the program from the application object's arguments; one
    // without a window system serves until QApplication comes.
    int count = argc;
    // The application object keeps a reference to count, which therefore has to outlive it. The
    // object is gone when this function returns, as it must be before QApplication is made: a
    // program may have only one at a time.
    const QCoreApplication reader(count, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const CommandLine command = ParseCommandLine(arguments);
    // An error may come only from a toolkit option the parser doesn't know, so it is dropped and a
    // plain Start returned. The search skips the program's own name.
    if (command.next == CommandLine::Next::Exit && command.textIsError &&
        std::any_of(arguments.begin() + 1, arguments.end(), isToolkitOption)) {
        return {};
    }
    return command;
}

void PrintCommandLineText(const CommandLine& command) {
    const QByteArray text = command.text.toLocal8Bit();
    std::FILE* stream = command.textIsError ? stderr : stdout;
    // Written by its length in bytes, in the local 8-bit encoding, and flushed so that nothing
    // stays in the buffer when the program ends.
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stream);
    std::fflush(stream);
}

void ApplyCommandLine(frmMain& window, const CommandLine& command) {
    if (!command.picture.isEmpty()) {
        if (job::IsProjectPath(command.picture)) {
            window.Owner().OpenProject(command.picture);
        } else {
            window.OpenPictureFile(command.picture);
        }
    }
}

} // namespace tessarine
