#include "palette/PaletteWorkers.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <exception>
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

// Set on a thread while a PaletteWorkHere lives on it.
thread_local bool workHere = false;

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

    void run(int count, const std::function<void(int)>& work) {
        if (insideWork_ || workHere || threads_.empty()) {
            runHere(count, work);
            return;
        }
        const std::unique_lock caller(callers_, std::try_to_lock);
        if (!caller.owns_lock()) {
            runHere(count, work);
            return;
        }
        std::uint64_t round = 0;
        {
            const std::lock_guard lock(mutex_);
            work_ = &work;
            count_ = count;
            next_ = 1;
            finished_ = 0;
            round = ++round_;
        }
        wake_.notify_all();
        drain(round);
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return finished_ == count_; });
        work_ = nullptr;
        // What a piece of work threw on any thread (memory that ran out) reaches the caller,
        // as it would from a plain loop, once the round is over.
        if (failure_) {
            std::exception_ptr failure;
            failure.swap(failure_);
            lock.unlock();
            std::rethrow_exception(failure);
        }
    }

private:
    static void runHere(int count, const std::function<void(int)>& work) {
        for (int task = 1; task <= count; ++task) {
            work(task);
        }
    }

    // Takes palettes of the given round one at a time until none is left. A palette is taken
    // and counted under the lock, so a round cannot end, and the next begin, while a thread
    // still holds a palette of it.
    void drain(std::uint64_t round) {
        while (true) {
            int palette = 0;
            const std::function<void(int)>* work = nullptr;
            {
                const std::lock_guard lock(mutex_);
                if (round_ != round || next_ > count_) {
                    return;
                }
                palette = next_++;
                work = work_;
            }
            insideWork_ = true;
            std::exception_ptr failure;
            try {
                (*work)(palette);
            } catch (...) {
                failure = std::current_exception();
            }
            insideWork_ = false;
            const std::lock_guard lock(mutex_);
            if (failure && !failure_) {
                failure_ = failure;
            }
            if (++finished_ == count_) {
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
    int count_ = 0;
    int next_ = 1;
    // Set while a thread runs a piece of work, so that work started from within it stays in
    // that thread.
    static thread_local bool insideWork_;
    int finished_ = 0;
    std::exception_ptr failure_; // the first thing a piece of this round threw
    std::uint64_t round_ = 0;
    std::vector<std::jthread> threads_;
};

thread_local bool Workers::insideWork_ = false;

Workers& workers() {
    static Workers instance;
    return instance;
}

} // namespace

int WorkerThreads() {
    return static_cast<int>(
        std::max(1U, std::min(MostWorkers, std::thread::hardware_concurrency())));
}

void ForEachPalette(const std::function<void(int palette)>& work) {
    workers().run(PaletteCount, work);
}

void ForEachTask(int count, const std::function<void(int task)>& work) {
    workers().run(count, work);
}

PaletteWorkHere::PaletteWorkHere() : previous_(workHere) {
    workHere = true;
}

PaletteWorkHere::~PaletteWorkHere() {
    workHere = previous_;
}

} // namespace tessarine::palette
