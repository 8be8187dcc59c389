/*
 * Settles how many threads a page gets and shares its work among them, the calling thread
 * included.
 */
#include "chart/qt/PageThreads.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace tessarine::chart {

namespace {

// The most threads that PageThreads() gives on this thread; 0 for no limit of its own.
thread_local int pageThreadLimit = 0;

} // namespace

int PageThreads(int asked) {
    if (asked > 0) {
        return asked;
    }
    // hardware_concurrency() gives 0 when the number is unknown, which counts as one core here.
    const auto cores = static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
    const int threads = std::min(cores, MostPageThreads);
    return pageThreadLimit > 0 ? std::min(threads, pageThreadLimit) : threads;
}

// An inner limit replaces the outer one, even with a larger number, until its destructor puts the
// outer back.
PageThreadLimit::PageThreadLimit(int most) : previous_(pageThreadLimit) {
    pageThreadLimit = std::max(1, most);
}

PageThreadLimit::~PageThreadLimit() {
    pageThreadLimit = previous_;
}

void RunOnThreads(int threads, const std::function<void()>& work) {
    // Destroying the jthreads joins them, so this returns only when every helper has finished with
    // `work`.
    std::vector<std::jthread> helpers;
    for (int i = 1; i < threads; ++i) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break;
        }
    }
    work();
}

} // namespace tessarine::chart
