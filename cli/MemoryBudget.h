#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace tessarine::cli {

// A number of bytes that the jobs of a batch share for their largest buffers (a decoded
// picture, a rasterised page), so that the batch's peak stays bounded however many jobs
// run. A job waits until its share is free; a share larger than the whole budget is given
// when nothing else is held, so that every picture still gets its turn.
class MemoryBudget {
public:
    explicit MemoryBudget(std::int64_t bytes) : total_(bytes) {}
    MemoryBudget(const MemoryBudget&) = delete;
    MemoryBudget& operator=(const MemoryBudget&) = delete;

    // Holds its bytes of the budget from construction to destruction.
    class Share {
    public:
        Share(MemoryBudget* budget, std::int64_t bytes);
        ~Share();
        Share(const Share&) = delete;
        Share& operator=(const Share&) = delete;

    private:
        MemoryBudget* budget_;
        std::int64_t bytes_;
    };

    // Whether a share of this many bytes is within the whole budget.
    [[nodiscard]] bool Holds(std::int64_t bytes) const { return bytes <= total_; }

private:
    std::int64_t acquire(std::int64_t bytes);
    void release(std::int64_t bytes);

    std::mutex mutex_;
    std::condition_variable freed_;
    std::int64_t total_;
    std::int64_t held_ = 0;
};

} // namespace tessarine::cli
