#include "cli/BatchRun.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <future>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include <signal.h>

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QThread>

#include "chart/qt/FileCommit.h"
#include "chart/qt/PageMemory.h"
#include "chart/qt/PageThreads.h"
#include "cli/MemoryBudget.h"
#include "cli/OutputJournal.h"
#include "cli/PictureList.h"
#include "palette/PaletteWorkers.h"
#include "picture/qt/FileNames.h"

namespace tessarine::cli {

namespace {

// The progress line is redrawn at most this often; a thousand small pictures finish within
// a second, and redrawing for each would cost more than the pictures.
constexpr std::chrono::milliseconds ProgressInterval{100};

// How far the jobs may run ahead of the writer: the outcomes of pictures that finished
// before an earlier one wait in memory, so a slow first picture must not let a batch of
// thousands pile up behind it.
constexpr std::size_t LeastLookAhead = 64;
constexpr std::size_t LookAheadPerJob = 4;

// More pages at once than any number of jobs could draw: no bound of memory.
constexpr int MaximumPages = 1 << 20;

// The signal that asked the batch to stop, or 0. Set by the handler, read by the writer.
volatile std::sig_atomic_t stopSignal = 0;

extern "C" void recordStopSignal(int signal) {
    stopSignal = signal;
}

// The pictures of a batch between the jobs and the writer: which picture a job takes next,
// the outcomes handed in, and how far the writer has come.
class BatchQueue {
public:
    BatchQueue(std::size_t count, std::size_t lookAhead)
        : outcomes_(count), lookAhead_(lookAhead) {}

    // The next picture for a job, or nothing when all are taken or the batch stops. Waits
    // while the job would run too far ahead of the writer.
    std::optional<std::size_t> Take() {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] {
            return stopping_ || taken_ == outcomes_.size() || taken_ < written_ + lookAhead_;
        });
        if (stopping_ || taken_ == outcomes_.size()) {
            // The jobs still waiting for room find nothing left either.
            lock.unlock();
            room_.notify_all();
            return std::nullopt;
        }
        return taken_++;
    }

    void Put(std::size_t index, PictureOutcome outcome) {
        bool awaited = false;
        {
            const std::lock_guard lock(mutex_);
            if (outcome.failed) {
                ++failed_;
            }
            ++finished_;
            outcomes_[index] = std::move(outcome);
            awaited = index == written_;
        }
        // The writer waits for the outcome after the last it wrote and for nothing else; waking
        // it for any other would cost a switch of threads per picture. Its wait ends after the
        // progress interval in any case, so the progress line still moves on.
        if (awaited) {
            changed_.notify_one();
        }
    }

    // Waits until the outcome at index is in or the interval has passed; takes it out if it
    // is in. Also says how many pictures are finished and how many failed so far.
    std::optional<PictureOutcome> TakeOrWait(std::size_t index, std::chrono::milliseconds interval,
                                             std::size_t& finished, std::size_t& failed) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, interval, [&] { return outcomes_[index].has_value(); });
        finished = finished_;
        failed = failed_;
        std::optional<PictureOutcome> taken;
        taken.swap(outcomes_[index]);
        if (taken) {
            // One line written makes room for one picture more: one waiting job is woken,
            // not all of them for one of them to take it.
            written_ = index + 1;
            lock.unlock();
            room_.notify_one();
        }
        return taken;
    }

    // Whether the outcome at index is in already, without waiting.
    bool Ready(std::size_t index) {
        const std::lock_guard lock(mutex_);
        return index < outcomes_.size() && outcomes_[index].has_value();
    }

    // No job takes another picture; those taken are still finished. Returns how many were
    // taken, the pictures whose lines the writer can still expect.
    std::size_t Stop() {
        std::size_t taken = 0;
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
            taken = taken_;
        }
        room_.notify_all();
        return taken;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::condition_variable room_;
    std::vector<std::optional<PictureOutcome>> outcomes_;
    std::size_t lookAhead_;
    std::size_t taken_ = 0;
    std::size_t written_ = 0;
    bool stopping_ = false;
    std::size_t finished_ = 0;
    std::size_t failed_ = 0;
};

// One picture's job that cannot fail silently: whatever it throws becomes the picture's
// failure, with its own JSON line.
PictureOutcome chartGuarded(const PictureTask& task, const JobContext& context) {
    try {
        return ChartOnePicture(task, context);
    } catch (const std::bad_alloc&) {
        return FailedPicture(task.path, QStringLiteral("there is not enough memory for it"));
    } catch (const std::exception& error) {
        return FailedPicture(task.path, QString::fromLocal8Bit(error.what()));
    }
}

// One picture with the journal of its output folder: a picture whose stem's record names
// another picture is refused (unless --overwrite), one whose outputs are all in place from a
// run with the same options is passed over with --skip-existing, and every other one claims
// its stem in the journal before its first output and records its line after its last.
PictureOutcome chartJournaled(const QString& path, const JobContext& context,
                              const OutputJournal* journal, const QByteArray& options) {
    const RunSettings& settings = *context.settings;
    PictureTask task{path, ChartStem(path)};
    if (journal == nullptr) {
        return chartGuarded(task, context);
    }
    const std::optional<JournalRecord> record = journal->Read(task.chartStem);
    const bool ours =
        record && picture::BytesFromName(record->file) == picture::BytesFromName(path);
    if (record && !ours && !settings.overwrite) {
        return FailedPicture(path,
                             QStringLiteral("its output files (%1...) were made from %2; "
                                            "--overwrite replaces them")
                                 .arg(task.chartStem, QDir::toNativeSeparators(record->file)));
    }
    if (settings.skipExisting && ours && record->line && record->options == options) {
        const QStringList files = OutputFilesOfLine(*record->line);
        if (std::all_of(files.begin(), files.end(),
                        [](const QString& file) { return QFileInfo::exists(file); })) {
            PictureOutcome skipped;
            skipped.json = *record->line;
            return skipped;
        }
    }
    task.mayReplace = ours || settings.overwrite;
    if (const auto claimed = journal->Write(task.chartStem, {path, options, std::nullopt});
        !claimed) {
        return FailedPicture(path, claimed.error());
    }
    PictureOutcome outcome = chartGuarded(task, context);
    if (!outcome.failed) {
        if (const auto done = journal->Write(task.chartStem, {path, options, outcome.json});
            !done) {
            // Its outputs are in place and its line stands, but a later run cannot know it.
            outcome.failed = true;
            outcome.errorLine =
                QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), done.error());
        }
    }
    return outcome;
}

class ProgressLine {
public:
    ProgressLine(std::FILE* stream, Progress progress, std::size_t total)
        : stream_(stream), shown_(progress == Progress::Shown), total_(total) {}

    void Show(std::size_t finished, std::size_t failed) {
        if (!shown_) {
            return;
        }
        // A carriage return and the erase-to-end-of-line sequence redraw the line in place.
        std::fprintf(stream_, "\r%zu/%zu pictures, %zu failed\033[K", finished, total_, failed);
        std::fflush(stream_);
        visible_ = true;
    }
    // Clears the line so that an error line can take its place.
    void Clear() {
        if (visible_) {
            std::fputs("\r\033[K", stream_);
            visible_ = false;
        }
    }
    void Finish(std::size_t finished, std::size_t failed) {
        Show(finished, failed);
        if (visible_) {
            std::fputc('\n', stream_);
        }
    }

private:
    std::FILE* stream_;
    bool shown_;
    std::size_t total_;
    bool visible_ = false;
};

} // namespace

QString ChartStem(const QString& path) {
    QString stem = picture::ChartNameFromName(QFileInfo(path).completeBaseName());
    // A name of dots alone ("..") would make a hidden or odd file name.
    if (stem.count(QLatin1Char('.')) == stem.size()) {
        stem = QStringLiteral("picture");
    }
    return stem + QLatin1Char('-') +
           QString::fromLatin1(PathDigest(path).toHex().left(StemDigestDigits));
}

int BatchCores() {
    // The cores this process may run on (a batch system's share of the machine), not all
    // the machine's.
    return std::max(1, QThread::idealThreadCount());
}

ThreadShares ShareThreads(int jobs, std::size_t pictures, int cores, int pagesAtOnce) {
    ThreadShares shares;
    // Threads beyond the cores only wait for them, and each switch between them costs.
    const int budget = std::clamp(jobs, 1, std::max(cores, 1));
    shares.jobThreads = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(budget),
                                                               std::max<std::size_t>(pictures, 1)));
    const int drawing = std::clamp(pagesAtOnce, 1, shares.jobThreads);
    shares.threadsPerJob = std::max(1, budget / drawing);
    // The palette workers serve one caller at a time with all of theirs, so they are for a
    // job that runs alone and has cores enough for them; every other job maps its palettes
    // in its own thread.
    shares.paletteWorkers = shares.jobThreads == 1 &&
                            shares.threadsPerJob >= palette::WorkerThreads() &&
                            shares.threadsPerJob > 1;
    return shares;
}

bool IsRetriableReason(const QString& reason) {
    // The reasons name the system's own messages for these errors (strerror), and the
    // program's own words where memory ran out.
    static const QStringList retriable{
        QString::fromLocal8Bit(std::strerror(ENOSPC)),
        QString::fromLocal8Bit(std::strerror(EDQUOT)),
        QString::fromLocal8Bit(std::strerror(EIO)),
        QString::fromLocal8Bit(std::strerror(ENOMEM)),
        QStringLiteral("not enough memory"),
    };
    return std::any_of(retriable.begin(), retriable.end(),
                       [&reason](const QString& text) { return reason.contains(text); });
}

void StopOnInterrupt() {
    struct sigaction action {};
    action.sa_handler = recordStopSignal;
    sigemptyset(&action.sa_mask);
    // A write to the output that the signal interrupts goes on where it was, so no line is
    // cut short by it.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int RunBatch(const RunSettings& settings, const JobContext& sharedContext, std::FILE* output,
             std::FILE* errors, Progress progress) {
    const auto total = static_cast<std::size_t>(settings.pictures.size());
    // The journal lives with the charts, or with the projects where there are no charts.
    const QString& outputFolder =
        settings.outDirectory.isEmpty() ? settings.projectDirectory : settings.outDirectory;
    std::optional<OutputJournal> journal;
    if (!outputFolder.isEmpty()) {
        auto opened = OutputJournal::Open(outputFolder);
        if (!opened) {
            std::fprintf(errors, "tessarine-chart: %s\n",
                         picture::PrintableText(opened.error()).toLocal8Bit().constData());
            return UsageError;
        }
        journal.emplace(std::move(opened).value());
    }
    const QByteArray options = OutputOptionsKey(settings, sharedContext.palettes);
    const std::int64_t pageBytes = ChartPageBytes(settings);
    const int pagesAtOnce = pageBytes > 0
                                ? static_cast<int>(std::clamp<std::int64_t>(
                                      sharedContext.memoryBytes / pageBytes, 1, MaximumPages))
                                : MaximumPages;
    // Under a limit on the address space every thread's stack and allocator arena counts
    // against it: the batch runs on one thread, as on one core.
    const int cores = sharedContext.addressSpaceLimited ? 1 : BatchCores();
    const ThreadShares shares = ShareThreads(settings.jobs, total, cores, pagesAtOnce);
    const auto jobs = static_cast<std::size_t>(shares.jobThreads);
    BatchQueue queue(total, std::max(LeastLookAhead, LookAheadPerJob * jobs));
    MemoryBudget memory(sharedContext.memoryBytes);
    // Chart pages of one picture after another, all of one size.
    std::optional<chart::PageMemoryReuse> reuse;
    if (!sharedContext.addressSpaceLimited) {
        reuse.emplace();
    }
    JobContext context = sharedContext;
    if (context.memory == nullptr) {
        context.memory = &memory;
    }
    context.threadsPerJob = shares.threadsPerJob;

    // No job takes a picture before every job's thread runs: a batch whose threads cannot
    // all be started ends before it has written any chart or project file, so that no file
    // is left without its line.
    std::promise<bool> allStarted;
    const std::shared_future<bool> started = allStarted.get_future().share();
    const auto work = [&, started] {
        if (!started.get()) {
            return;
        }
        const chart::PageThreadLimit pages(shares.threadsPerJob);
        std::optional<palette::PaletteWorkHere> here;
        if (!shares.paletteWorkers) {
            here.emplace();
        }
        while (const std::optional<std::size_t> index = queue.Take()) {
            const auto position = static_cast<qsizetype>(*index);
            queue.Put(*index, chartJournaled(settings.pictures[position], context,
                                             journal ? &*journal : nullptr, options));
        }
    };
    std::vector<std::jthread> threads;
    threads.reserve(jobs);
    try {
        for (std::size_t i = 0; i < jobs; ++i) {
            threads.emplace_back(work);
        }
    } catch (const std::system_error& error) {
        // Waiting for jobs that never started would wait for ever; the threads that did start
        // stop before they take a picture, and nothing is written.
        allStarted.set_value(false);
        queue.Stop();
        threads.clear();
        std::fprintf(errors,
                     "tessarine-chart: could not start the %zu threads that --jobs %zu asks "
                     "for (%s); try a smaller --jobs.\n",
                     jobs, static_cast<std::size_t>(std::max(settings.jobs, 1)),
                     error.code().message().c_str());
        return SomeFailed;
    }
    allStarted.set_value(true);

    ProgressLine line(errors, progress, total);
    bool anyFailed = false;
    bool anyRetriable = false;
    bool outputFailed = false;
    std::size_t finished = 0;
    std::size_t failed = 0;
    std::size_t end = total; // the pictures whose lines will come
    bool stopped = false;
    auto lastShown = std::chrono::steady_clock::now() - ProgressInterval;
    for (std::size_t next = 0; next < end;) {
        if (stopSignal != 0 && !stopped) {
            end = std::min(end, queue.Stop());
            stopped = true;
            continue;
        }
        std::optional<PictureOutcome> outcome =
            queue.TakeOrWait(next, ProgressInterval, finished, failed);
        if (outcome) {
            if (!outputFailed &&
                std::fwrite(outcome->json.constData(), 1,
                            static_cast<std::size_t>(outcome->json.size()),
                            output) != static_cast<std::size_t>(outcome->json.size())) {
                outputFailed = true;
            }
            if (outcome->failed) {
                anyFailed = true;
                anyRetriable = anyRetriable || IsRetriableReason(outcome->errorLine);
                line.Clear();
                std::fprintf(errors, "tessarine-chart: %s\n",
                             picture::PrintableText(outcome->errorLine).toLocal8Bit().constData());
            }
            ++next;
            // Each line goes out as soon as it and all before it are done; lines that are
            // ready together go out together.
            if (!queue.Ready(next) && std::fflush(output) != 0) {
                outputFailed = true;
            }
        }
        const auto now = std::chrono::steady_clock::now();
        if (now - lastShown >= ProgressInterval) {
            line.Show(finished, failed);
            lastShown = now;
        }
    }
    queue.Stop();
    threads.clear();
    line.Finish(finished, failed);

    if (std::fflush(output) != 0 || std::ferror(output) != 0) {
        outputFailed = true;
    }
    // The chart files and the journal's records went into place without waiting for the
    // disk, each whole; one sync for all of them ends the batch.
    if (!outputFolder.isEmpty()) {
        if (const auto synced = chart::SyncFileSystemOf(outputFolder); !synced) {
            const QString& why = synced.error();
            std::fprintf(errors,
                         "tessarine-chart: the output files in %s may not be on the disk: %s.\n",
                         picture::PrintableText(QDir::toNativeSeparators(outputFolder))
                             .toLocal8Bit()
                             .constData(),
                         why.toLocal8Bit().constData());
            anyFailed = true;
            anyRetriable = true;
        }
    }
    if (outputFailed) {
        std::fputs("tessarine-chart: the results could not be written to standard output.\n",
                   errors);
        return SomeFailed;
    }
    if (stopSignal != 0) {
        std::fprintf(errors, "tessarine-chart: stopped after %zu of %zu pictures.\n", end, total);
        return InterruptedBase + stopSignal;
    }
    if (anyRetriable) {
        return RetriableFailure;
    }
    return anyFailed ? SomeFailed : AllSucceeded;
}

} // namespace tessarine::cli
