// tessarine-chart: maps pictures onto the sixteen palettes without a window and writes the
// results as JSON.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

#include <malloc.h>
#include <unistd.h>

#include <QDir>
#include <QGuiApplication>
#include <QHashFunctions>

#include "chart/qt/ChartPainter.h"
#include "cli/AddressSpace.h"
#include "cli/BatchRun.h"
#include "cli/CommandLine.h"
#include "cli/CoreAdapter.h"
#include "cli/PaletteOptions.h"
#include "cli/PictureJob.h"
#include "palette/PaletteTable.h"
#include "picture/qt/FileNames.h"
#include "platform/qt/EnglishPlurals.h"

using namespace tessarine;
using namespace tessarine::cli;

namespace {

constexpr int BigAllocationBytes = 256 * 1024;

// The notes that Qt and the picture libraries write through Qt's message handler ("XDG_RUNTIME_DIR
// not set", "Premature end of JPEG file", ...) are for whoever looks into a problem; the error
// stream otherwise holds only the program's own lines, one per failed picture. A fatal
// message still shows, since the program ends with it.
void keepOnlyFatalNotes(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
    }
}

// Whether --verbose stands among the options. The notes begin before the parser can run
// (the application object itself makes some), so the arguments are looked at here first;
// after "--" every argument is a picture.
bool wantsVerbose(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) {
            return false;
        }
        if (std::strcmp(argv[i], "--verbose") == 0) {
            return true;
        }
    }
    return false;
}

int usageFailure(const QString& reason) {
    std::fprintf(stderr, "tessarine-chart: %s\nTry 'tessarine-chart --help' for more.\n",
                 picture::PrintableText(reason).toLocal8Bit().constData());
    return UsageError;
}

std::terminate_handler defaultTermination = nullptr;

// A std::bad_alloc that no job can catch, thrown from a destructor inside a library, would
// abort the program with a core dump and no word. It ends the run with a line and its own
// status instead; each picture's line was flushed as it was written, so none is lost.
[[noreturn]] void endWhenMemoryRunsOut() {
    bool outOfMemory = false;
    if (const std::exception_ptr thrown = std::current_exception()) {
        try {
            std::rethrow_exception(thrown);
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
        } catch (...) {
        }
    }
    if (!outOfMemory) {
        defaultTermination();
        std::abort();
    }
    static constexpr char Line[] =
        "tessarine-chart: there is not enough memory to go on; the pictures without a line "
        "were not done.\n";
    // Only calls that are safe wherever the program stands: other threads may hold the
    // streams' locks.
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, Line, sizeof Line - 1);
    std::_Exit(OutOfMemory);
}

} // namespace

int main(int argc, char** argv) {
    defaultTermination = std::set_terminate(endWhenMemoryRunsOut);
    // Big buffers (decoded pictures, pages) come from the system and go back to it when
    // freed. By default the C library raises this threshold after the first big free, and
    // each job's thread then keeps up to 32 MB of freed buffers of its own: with many jobs
    // that alone would take the batch past its memory budget.
    mallopt(M_MMAP_THRESHOLD, BigAllocationBytes);
    // The program draws no window; on a machine without a display the default platform
    // would refuse to start, so it chooses the offscreen one unless the caller chose.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (!wantsVerbose(argc, argv)) {
        qInstallMessageHandler(keepOnlyFatalNotes);
    }
    // Qt's hashes are seeded at random in each process, and the PDF writer lays out its fonts
    // in the order of one: the same chart would come out in other bytes from run to run.
    QHashSeed::setDeterministicGlobalSeed();
    QGuiApplication application(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("tessarine-chart"));
    QGuiApplication::setApplicationVersion(QStringLiteral(TESSARINE_VERSION));
    // "1 colour" in the charts' captions.
    platform::EnglishPlurals::InstallForProgram();

    // The arguments as their bytes give them (Qt has taken out its own options by now), so
    // that a file name that is not UTF-8 keeps naming its file.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(picture::NameFromBytes(QByteArray(argv[i])));
    }
    const ParsedCommandLine parsed = ParseCommandLine(arguments);
    switch (parsed.outcome) {
    case ParsedCommandLine::Outcome::Help:
    case ParsedCommandLine::Outcome::Version:
        std::fputs(parsed.text.toLocal8Bit().constData(), stdout);
        return AllSucceeded;
    case ParsedCommandLine::Outcome::UsageError:
        return usageFailure(parsed.text);
    case ParsedCommandLine::Outcome::Run:
        break;
    }
    RunSettings settings = parsed.settings;
    if (const auto listed = ReadPictureLists(settings); !listed) {
        return usageFailure(listed.error());
    }
    JobContext context;
    context.settings = &settings;
    palette::FillStartupPalettes(context.palettes);
    if (const auto read = ReadPalettesOption(settings, context.palettes); !read) {
        return usageFailure(read.error());
    }
    for (const QString& folder : {settings.outDirectory, settings.projectDirectory}) {
        if (!folder.isEmpty() && !QDir().mkpath(folder)) {
            return usageFailure(QStringLiteral("The folder %1 cannot be created.")
                                    .arg(QDir::toNativeSeparators(folder)));
        }
    }

    if (const auto written = WritePalettesOption(settings, context.palettes); !written) {
        return usageFailure(written.error());
    }
    if (settings.pictures.isEmpty()) {
        return AllSucceeded;
    }
    context.backColor = SourceBackColor();
    // Left to the first chart, the fonts would be set up by a job in the middle of the batch,
    // where a memory limit may leave too little for them and the font library fails in ways
    // that end the program.
    if (!settings.outDirectory.isEmpty() && !chart::PrepareChartFonts()) {
        return usageFailure(QStringLiteral("There is no font to write the charts in."));
    }

    // Under ulimit -v the large buffers stay within what the limit leaves the libraries,
    // which crash where they run out of it.
    if (const std::optional<std::int64_t> room = PrepareForAddressSpaceLimit()) {
        context.addressSpaceLimited = true;
        // At least one byte, so that the largest buffers still come one at a time.
        context.memoryBytes = std::clamp<std::int64_t>(*room, 1, BatchMemoryBytes);
    }
    StopOnInterrupt();
    const bool terminal = isatty(STDERR_FILENO) == 1;
    const Progress progress = terminal && !settings.quiet ? Progress::Shown : Progress::Hidden;
    const int status = RunBatch(settings, context, stdout, stderr, progress);
    // Everything the run writes is written by now. Taking the application down would cost
    // more than many pictures: its font database, never asked for a font in a run that draws
    // no chart, would first load the whole font configuration only to release it. The
    // process ends here instead, with its streams flushed.
    std::fflush(stdout);
    std::fflush(stderr);
#if defined(__SANITIZE_ADDRESS__)
    // A sanitizer build ends the usual way, so that its leak check at exit still runs.
    return status;
#else
    std::_Exit(status);
#endif
}
