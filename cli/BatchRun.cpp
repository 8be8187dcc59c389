#include "cli/BatchRun.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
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

#include "chart/qt/FileCommit.h"
#include "chart/qt/PageMemory.h"
#include "cli/MemoryBudget.h"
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
            written_ = index + 1;
            lock.unlock();
            room_.notify_all();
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

QStringList ChartStems(const QStringList& pictures) {
    QStringList stems;
    stems.reserve(pictures.size());
    for (const QString& path : pictures) {
        QString stem = picture::ChartNameFromName(QFileInfo(path).completeBaseName());
        // A name of dots alone ("..") would make a hidden or odd file name.
        if (stem.count(QLatin1Char('.')) == stem.size()) {
            stem = QStringLiteral("picture");
        }
        stems.append(stem);
    }
    // Every stem that more than one picture has gets the picture's position added; the
    // positions differ, but a new stem may meet a name another picture had all along
    // ("icon-2"), so the pass repeats until every stem is unique.
    for (bool collided = true; collided;) {
        collided = false;
        QHash<QString, int> uses;
        for (const QString& stem : stems) {
            ++uses[stem];
        }
        for (qsizetype i = 0; i < stems.size(); ++i) {
            if (uses.value(stems[i]) > 1) {
                stems[i] += QStringLiteral("-%1").arg(i + 1);
                collided = true;
            }
        }
    }
    return stems;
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
    const QStringList stems = ChartStems(settings.pictures);
    const auto jobs = static_cast<std::size_t>(std::max(settings.jobs, 1));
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

    // Where the jobs alone keep every core busy, each maps and scores its pictures' palettes
    // in its own thread.
    const auto cores = static_cast<std::size_t>(std::max(1U, std::thread::hardware_concurrency()));
    const bool coresBusy = std::min(jobs, total) >= cores;
    // No job takes a picture before every job's thread runs: a batch whose threads cannot
    // all be started ends before it has written any chart or project file, so that no file
    // is left without its line.
    std::promise<bool> allStarted;
    const std::shared_future<bool> started = allStarted.get_future().share();
    const auto work = [&queue, &settings, &stems, &context, coresBusy, started] {
        if (!started.get()) {
            return;
        }
        std::optional<palette::PaletteWorkHere> here;
        if (coresBusy) {
            here.emplace();
        }
        while (const std::optional<std::size_t> index = queue.Take()) {
            const auto position = static_cast<qsizetype>(*index);
            queue.Put(
                *index,
                chartGuarded(PictureTask{settings.pictures[position], stems[position]}, context));
        }
    };
    std::vector<std::jthread> threads;
    threads.reserve(std::min(jobs, total));
    try {
        for (std::size_t i = 0; i < std::min(jobs, total); ++i) {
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
                     std::min(jobs, total), jobs, error.code().message().c_str());
        return SomeFailed;
    }
    allStarted.set_value(true);

    ProgressLine line(errors, progress, total);
    bool anyFailed = false;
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
    // The chart files went into place without waiting for the disk, each whole; one sync
    // for all of them ends the batch.
    if (!settings.outDirectory.isEmpty()) {
        if (const auto synced = chart::SyncFileSystemOf(settings.outDirectory); !synced) {
            const QString& why = synced.error();
            std::fprintf(errors,
                         "tessarine-chart: the chart files in %s may not be on the disk: %s.\n",
                         picture::PrintableText(QDir::toNativeSeparators(settings.outDirectory))
                             .toLocal8Bit()
                             .constData(),
                         why.toLocal8Bit().constData());
            anyFailed = true;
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
    return anyFailed ? SomeFailed : AllSucceeded;
}

} // namespace tessarine::cli
