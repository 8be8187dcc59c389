#include "palette/PaletteWorkers.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "palette/PaletteTable.h"

namespace tessarine::palette {

namespace {

// Enough to bring sixteen palettes of CIEDE2000 down to a few palettes' time, few enough to
// leave the rest of the machine to others.
constexpr unsigned MostWorkers = 8;

// A few threads that live as long as the program and wait for one round of sixteen
// palettes at a time; starting threads for every mapping would cost as much as a fast
// mapping itself. One caller at a time uses them; a caller that finds them busy (a second
// thread of its own program mapping at the same moment) runs its palettes itself.
class Workers {
public:
    Workers() {
        const unsigned count = std::min(MostWorkers, std::thread::hardware_concurrency());
        for (unsigned i = 1; i < count; ++i) {
            try {
                threads_.emplace_back([this](std::stop_token stop) { serve(stop); });
            } catch (const std::system_error&) {
                break; // fewer helpers: the caller takes a larger share
            }
        }
    }
    ~Workers() {
        {
            const std::lock_guard lock(mutex_);
            for (std::jthread& thread : threads_) {
                thread.request_stop();
            }
        }
        wake_.notify_all();
        threads_.clear();
    }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    void run(const std::function<void(int)>& work) {
        const std::unique_lock caller(callers_, std::try_to_lock);
        if (!caller.owns_lock() || threads_.empty()) {
            for (int p = 1; p <= PaletteCount; ++p) {
                work(p);
            }
            return;
        }
        std::uint64_t round = 0;
        {
            const std::lock_guard lock(mutex_);
            work_ = &work;
            next_ = 1;
            finished_ = 0;
            round = ++round_;
        }
        wake_.notify_all();
        drain(round);
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return finished_ == PaletteCount; });
        work_ = nullptr;
    }

private:
    // Takes palettes of the given round one at a time until none is left. A palette is taken
    // and counted under the lock, so a round cannot end, and the next begin, while a thread
    // still holds a palette of it.
    void drain(std::uint64_t round) {
        while (true) {
            int palette = 0;
            const std::function<void(int)>* work = nullptr;
            {
                const std::lock_guard lock(mutex_);
                if (round_ != round || next_ > PaletteCount) {
                    return;
                }
                palette = next_++;
                work = work_;
            }
            (*work)(palette);
            const std::lock_guard lock(mutex_);
            if (++finished_ == PaletteCount) {
                done_.notify_all();
            }
        }
    }

    void serve(const std::stop_token& stop) {
        std::uint64_t seen = 0;
        while (true) {
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return stop.stop_requested() || round_ != seen; });
                if (stop.stop_requested()) {
                    return;
                }
                seen = round_;
            }
            drain(seen);
        }
    }

    std::mutex callers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    const std::function<void(int)>* work_ = nullptr;
    int next_ = PaletteCount + 1;
    int finished_ = 0;
    std::uint64_t round_ = 0;
    std::vector<std::jthread> threads_;
};

} // namespace

void ForEachPalette(const std::function<void(int palette)>& work) {
    static Workers workers;
    workers.run(work);
}

} // namespace tessarine::palette
