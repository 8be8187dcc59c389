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
    // A failure that a later run may not meet: memory ran out, the disk is full (or over its
    // quota), or writing met an I/O error. Memory that ran out where no one
    // picture's failure could take it (in a library's clean-up, say) ends the run at once
    // with it too; the lines written before stand, the pictures without one were not done.
    RetriableFailure = 3,
    OutOfMemory = RetriableFailure,
    // A run stopped by a signal ends with 128 plus the signal's number, as a shell reports it.
    InterruptedBase = 128,
};

enum class Progress { Hidden, Shown };

// The bytes the jobs of a batch may hold at once for decoded pictures and rasterised pages;
// with the program itself (about 20 MB with Qt) and the pictures' small results the batch
// stays within 300 MB at any number of jobs.
// Under a limit on the address space it is what the limit leaves, where that is less.
inline constexpr std::int64_t BatchMemoryBytes = JobContext{}.memoryBytes;

// The digits of the path's digest that a chart file stem ends in: 48 bits, so that even a
// million pictures of one file name are unlikely to meet one pair that shares a stem (and a
// pair that does is refused by the journal, not overwritten).
inline constexpr int StemDigestDigits = 12;

// The chart file stem of a picture: its file name without the suffix and the first digits of
// the digest of its path as given (photo-3f0c2a9b71de). It depends on that path alone, so a
// picture gets the same names in any run and in any share of one, and two pictures of the
// same name in different folders get different ones.
QString ChartStem(const QString& path);

// The cores the batch may use: those the process may run on.
int BatchCores();

// How a batch shares out its threads. Never more threads work at once than --jobs asks
// for, nor than there are cores: jobThreads pictures at once, each with threadsPerJob
// threads in all for its charts' pages, and the palette workers only for a job alone.
// pagesAtOnce is how many jobs the memory budget lets hold a chart's page at once; the jobs
// that wait for it work on nothing, so the cores are shared among those that draw.
struct ThreadShares {
    int jobThreads = 1;
    int threadsPerJob = 1;
    bool paletteWorkers = false;
};
ThreadShares ShareThreads(int jobs, std::size_t pictures, int cores, int pagesAtOnce);

// Whether a picture's failure, by its reason, may pass in a later run: memory ran out, the
// disk is full or over its quota, or an I/O error.
bool IsRetriableReason(const QString& reason);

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
