/*
 * Settles a page's thread count and runs one shared job on the caller and its helpers.
 */
#include "chart/qt/PageThreads.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace tessarine::chart {

int PageThreads(int asked) {
    if (asked > 0) {
        return asked;
    }
    // hardware_concurrency may return 0 when unknown.
    const auto cores = static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
    return std::min(cores, MostPageThreads);
}

void RunOnThreads(int threads, const std::function<void()>& work) {
    // Destroying a jthread joins it, so returning waits for the helpers.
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
