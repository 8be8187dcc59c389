// tessarine-chart: maps pictures onto the sixteen palettes without a window and writes the
// results as JSON.

#include <cstdio>

#include <unistd.h>

#include <QDir>
#include <QGuiApplication>

#include "cli/BatchRun.h"
#include "cli/CommandLine.h"
#include "cli/CoreAdapter.h"
#include "cli/PictureJob.h"
#include "palette/PaletteTable.h"

using namespace tessarine;
using namespace tessarine::cli;

namespace {

int usageFailure(const QString& reason) {
    std::fprintf(stderr, "tessarine-chart: %s\nTry 'tessarine-chart --help' for more.\n",
                 reason.toLocal8Bit().constData());
    return UsageError;
}

} // namespace

int main(int argc, char** argv) {
    // The program draws no window; on a machine without a display the default platform
    // would refuse to start, so it chooses the offscreen one unless the caller chose.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication application(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("tessarine-chart"));
    QGuiApplication::setApplicationVersion(QStringLiteral(TESSARINE_VERSION));

    const ParsedCommandLine parsed = ParseCommandLine(QGuiApplication::arguments());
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
    for (const QString& folder : {settings.outDirectory, settings.projectDirectory}) {
        if (!folder.isEmpty() && !QDir().mkpath(folder)) {
            return usageFailure(QStringLiteral("The folder %1 cannot be created.")
                                    .arg(QDir::toNativeSeparators(folder)));
        }
    }

    JobContext context;
    context.settings = &settings;
    palette::FillStartupPalettes(context.palettes);
    context.backColor = SourceBackColor();

    const bool terminal = isatty(STDERR_FILENO) == 1;
    const Progress progress = terminal && !settings.quiet ? Progress::Shown : Progress::Hidden;
    return RunBatch(settings, context, stdout, stderr, progress);
}
