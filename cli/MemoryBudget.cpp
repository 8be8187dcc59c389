/*
 * Counts the held bytes under one mutex: a share's constructor blocks until its bytes fit, and its
 * destructor returns them and wakes the waiters.
 */
#include "cli/MemoryBudget.h"

#include <algorithm>

namespace tessarine::cli {

MemoryBudget::Share::Share(MemoryBudget* budget, std::int64_t bytes)
    : budget_(budget), bytes_(budget != nullptr ? budget->acquire(bytes) : 0) {}

MemoryBudget::Share::~Share() {
    if (budget_ != nullptr) {
        budget_->release(bytes_);
    }
}

std::int64_t MemoryBudget::acquire(std::int64_t bytes) {
    // With a total of 100, a request for 250 waits for 100; that clamped figure is what the share
    // later releases.
    const std::int64_t wanted = std::clamp<std::int64_t>(bytes, 0, total_);
    std::unique_lock lock(mutex_);
    freed_.wait(lock, [&] { return held_ + wanted <= total_; });
    held_ += wanted;
    return wanted;
}

void MemoryBudget::release(std::int64_t bytes) {
    {
        const std::lock_guard lock(mutex_);
        held_ -= bytes;
    }
    freed_.notify_all();
}

} // namespace tessarine::cli
