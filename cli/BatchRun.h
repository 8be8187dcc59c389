#pragma once

#include <cstdio>

#include <QStringList>

#include "cli/CommandLine.h"
#include "cli/PictureJob.h"

namespace tessarine::cli {

// The exit statuses of tessarine-chart.
enum ExitStatus : int {
    AllSucceeded = 0,
    SomeFailed = 1,
    UsageError = 2,
};

enum class Progress { Hidden, Shown };

// The chart file stem of every picture: its file name without the suffix, and where two
// pictures share a name, its position in the list as well (photo-3), so no chart file
// overwrites another and the names do not depend on which job finishes first.
QStringList ChartStems(const QStringList& pictures);

// Charts every picture of the settings on a pool of settings.jobs threads. Writes each
// picture's JSON line to output in the order of the pictures as soon as it and all before
// it are done, the error lines to errors in the same order, and with Progress::Shown a
// progress line on errors. Returns the exit status.
int RunBatch(const RunSettings& settings, const JobContext& context, std::FILE* output,
             std::FILE* errors, Progress progress);

} // namespace tessarine::cli
