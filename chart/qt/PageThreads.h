#pragma once

#include <functional>

namespace tessarine::chart {

// The most threads that one page is filled or compressed on: compressing a 300 dpi page
// takes about 60 ms on one core and still gains from the sixteenth, while a thread's state
// is a few hundred kilobytes.
inline constexpr int MostPageThreads = 16;

// The threads for one page: `asked` when above zero, else one a core, up to MostPageThreads,
// and no more than a PageThreadLimit on the calling thread allows.
int PageThreads(int asked = 0);

// While one lives, PageThreads() on its thread gives at most `most` threads: a thread that is
// one of several sharing the cores draws and compresses its pages on its own share of them.
class PageThreadLimit {
public:
    explicit PageThreadLimit(int most);
    ~PageThreadLimit();
    PageThreadLimit(const PageThreadLimit&) = delete;
    PageThreadLimit& operator=(const PageThreadLimit&) = delete;

private:
    int previous_;
};

// Runs `work` on the calling thread and on up to threads - 1 helpers at once; each call of
// `work` takes what is left to do until nothing is. A helper that cannot be started leaves
// its share to the others, so the work is done even when no helper starts at all. `work`
// must not throw.
void RunOnThreads(int threads, const std::function<void()>& work);

} // namespace tessarine::chart
