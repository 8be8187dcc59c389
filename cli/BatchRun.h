#pragma once

#include <cstdint>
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
    // Memory ran out where no one picture's failure could take it (in a library's clean-up,
    // say); the lines written before stand, the pictures without one were not done.
    OutOfMemory = 3,
    // A run stopped by a signal ends with 128 plus the signal's number, as a shell reports it.
    InterruptedBase = 128,
};

enum class Progress { Hidden, Shown };

// The bytes the jobs of a batch may hold at once for decoded pictures and rasterised pages;
// with the program itself (about 20 MB with Qt) and the pictures' small results the batch
// stays within 300 MB at any number of jobs.
// Under a limit on the address space it is what the limit leaves, where that is less.
inline constexpr std::int64_t BatchMemoryBytes = JobContext{}.memoryBytes;

// The chart file stem of every picture: its file name without the suffix, and where two
// pictures share a name, its position in the list as well (photo-3), so no chart file
// overwrites another and the names do not depend on which job finishes first.
QStringList ChartStems(const QStringList& pictures);

// Makes SIGINT and SIGTERM ask a running batch to stop instead of ending the process at
// once: the pictures begun are finished, their lines written whole, and no other begun.
void StopOnInterrupt();

// Charts every picture of the settings on settings.jobs threads of its own. Writes each
// picture's JSON line to output in the order of the pictures as soon as it and all before
// it are done, the error lines to errors in the same order, and with Progress::Shown a
// progress line on errors. Jobs share a bounded budget for their largest buffers, and run
// only a bounded number of pictures ahead of the output. Threads that cannot be started
// are an error before any picture is begun. Returns the exit status.
int RunBatch(const RunSettings& settings, const JobContext& context, std::FILE* output,
             std::FILE* errors, Progress progress);

} // namespace tessarine::cli
