// tessarine-chart: maps pictures onto the sixteen palettes without a window and writes the
// results as JSON.

#include <cstdio>

#include <malloc.h>
#include <unistd.h>

#include <QDir>
#include <QGuiApplication>

#include "cli/BatchRun.h"
#include "cli/CommandLine.h"
#include "cli/CoreAdapter.h"
#include "cli/PictureJob.h"
#include "palette/PaletteTable.h"
#include "picture/qt/FileNames.h"

using namespace tessarine;
using namespace tessarine::cli;

namespace {

constexpr int BigAllocationBytes = 256 * 1024;

int usageFailure(const QString& reason) {
    std::fprintf(stderr, "tessarine-chart: %s\nTry 'tessarine-chart --help' for more.\n",
                 picture::PrintableText(reason).toLocal8Bit().constData());
    return UsageError;
}

} // namespace

int main(int argc, char** argv) {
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
    QGuiApplication application(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("tessarine-chart"));
    QGuiApplication::setApplicationVersion(QStringLiteral(TESSARINE_VERSION));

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
    const RunSettings& settings = parsed.settings;
    if (!settings.outDirectory.isEmpty() && !QDir().mkpath(settings.outDirectory)) {
        return usageFailure(QStringLiteral("The folder %1 cannot be created.")
                                .arg(QDir::toNativeSeparators(settings.outDirectory)));
    }

    JobContext context;
    context.settings = &settings;
    palette::FillStartupPalettes(context.palettes);
    context.backColor = SourceBackColor();

    StopOnInterrupt();
    const bool terminal = isatty(STDERR_FILENO) == 1;
    const Progress progress = terminal && !settings.quiet ? Progress::Shown : Progress::Hidden;
    return RunBatch(settings, context, stdout, stderr, progress);
}
