#include "cli/BatchRun.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

#include <QFileInfo>
#include <QHash>
#include <QThreadPool>

namespace tessarine::cli {

namespace {

// The progress line is redrawn at most this often; a thousand small pictures finish within
// a second, and redrawing for each would cost more than the pictures.
constexpr std::chrono::milliseconds ProgressInterval{100};

// The pictures' outcomes as the jobs hand them in, taken out in order by the writer.
class OutcomeQueue {
public:
    explicit OutcomeQueue(std::size_t count) : outcomes_(count) {}

    void Put(std::size_t index, PictureOutcome outcome) {
        {
            const std::lock_guard lock(mutex_);
            if (outcome.failed) {
                ++failed_;
            }
            ++finished_;
            outcomes_[index] = std::move(outcome);
        }
        changed_.notify_one();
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
        return taken;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::optional<PictureOutcome>> outcomes_;
    std::size_t finished_ = 0;
    std::size_t failed_ = 0;
};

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
        QString stem = QFileInfo(path).completeBaseName();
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

int RunBatch(const RunSettings& settings, const JobContext& context, std::FILE* output,
             std::FILE* errors, Progress progress) {
    const auto total = static_cast<std::size_t>(settings.pictures.size());
    const QStringList stems = ChartStems(settings.pictures);
    OutcomeQueue queue(total);

    QThreadPool pool;
    pool.setMaxThreadCount(settings.jobs);
    for (std::size_t i = 0; i < total; ++i) {
        const auto position = static_cast<qsizetype>(i);
        PictureTask task{settings.pictures[position], stems[position]};
        pool.start([&queue, &context, i, task = std::move(task)] {
            queue.Put(i, ChartOnePicture(task, context));
        });
    }

    ProgressLine line(errors, progress, total);
    bool anyFailed = false;
    bool outputFailed = false;
    std::size_t finished = 0;
    std::size_t failed = 0;
    auto lastShown = std::chrono::steady_clock::now() - ProgressInterval;
    for (std::size_t next = 0; next < total;) {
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
                             outcome->errorLine.toLocal8Bit().constData());
            }
            ++next;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now - lastShown >= ProgressInterval) {
            line.Show(finished, failed);
            lastShown = now;
        }
    }
    pool.waitForDone();
    line.Finish(finished, failed);

    if (std::fflush(output) != 0 || std::ferror(output) != 0) {
        outputFailed = true;
    }
    if (outputFailed) {
        std::fputs("tessarine-chart: the results could not be written to standard output.\n",
                   errors);
        return SomeFailed;
    }
    return anyFailed ? SomeFailed : AllSucceeded;
}

} // namespace tessarine::cli
