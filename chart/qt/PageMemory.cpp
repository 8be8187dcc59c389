/*
 * Hands out page-sized pixel buffers and recycles them. PageImage takes a kept or new block and
 * ties it to a QImage, whose last sharing copy calls giveBack when it goes. The block is then kept
 * if a PageMemoryReuse is alive and the limit allows, else freed. One mutex guards the kept blocks
 * and the holder count across threads.
 */
#include "chart/qt/PageMemory.h"

#include <cstdlib>
#include <limits>
#include <mutex>
#include <new>
#include <vector>

#include <sys/mman.h>

namespace tessarine::chart {
namespace {

// Both the alignment and the size step of a block, since aligned_alloc expects a size that is a
// multiple of its alignment.
constexpr std::size_t HugePage = std::size_t{2} << 20;

struct Block {
    void* memory = nullptr;
    std::size_t bytes = 0;
};

struct KeptPages {
    std::mutex mutex;
    int holders = 0;
    std::vector<Block> kept;
};

// Never destroyed: a page image may outlive everything else at exit.
KeptPages& keptPages() {
    static auto* pages = new KeptPages;
    return *pages;
}

void freeAll(const std::vector<Block>& blocks) {
    for (const Block& block : blocks) {
        std::free(block.memory);
    }
}

// A kept block of exactly `bytes`, else new memory. Kept blocks of another size will not be
// wanted again soon (one batch writes one size of page), so they go back to the system first.
void* take(std::size_t bytes) {
    std::vector<Block> unfit;
    {
        KeptPages& pages = keptPages();
        const std::scoped_lock lock(pages.mutex);
        for (auto block = pages.kept.begin(); block != pages.kept.end(); ++block) {
            if (block->bytes == bytes) {
                void* const memory = block->memory;
                pages.kept.erase(block);
                return memory;
            }
        }
        // Swapped out under the lock but freed after it, so other threads don't wait while large
        // blocks are released.
        unfit.swap(pages.kept);
    }
    freeAll(unfit);
    void* const memory = std::aligned_alloc(HugePage, bytes);
    if (memory != nullptr) {
        // Only advice: the memory works without huge pages, so the result is ignored.
        madvise(memory, bytes, MADV_HUGEPAGE);
    }
    return memory;
}

void giveBack(void* info) {
    auto* const block = static_cast<Block*>(info);
    {
        KeptPages& pages = keptPages();
        const std::scoped_lock lock(pages.mutex);
        std::size_t kept = 0;
        for (const Block& other : pages.kept) {
            kept += other.bytes;
        }
        // The sum never exceeds the limit, so the subtraction cannot wrap. With 34 MiB blocks, a
        // second fits in the 46 MiB left, a third not in 12.
        if (pages.holders > 0 && block->bytes <= MostKeptPageBytes - kept) {
            pages.kept.push_back(*block);
            delete block;
            return;
        }
    }
    std::free(block->memory);
    delete block;
}

} // namespace

QImage PageImage(const QSize& pixels) {
    if (pixels.width() <= 0 || pixels.height() <= 0) {
        return {};
    }
    const std::size_t bytesPerLine = static_cast<std::size_t>(pixels.width()) * 4;
    // Dividing avoids overflow in the test itself, and leaves room for rounding up.
    if (bytesPerLine > static_cast<std::size_t>(std::numeric_limits<qsizetype>::max()) ||
        static_cast<std::size_t>(pixels.height()) >
            (std::numeric_limits<std::size_t>::max() - HugePage) / bytesPerLine) {
        return {};
    }
    const std::size_t bytes = bytesPerLine * static_cast<std::size_t>(pixels.height());
    // For 2480 x 3508 pixels, 34,799,360 bytes round up to 17 huge pages.
    const std::size_t rounded = (bytes + HugePage - 1) / HugePage * HugePage;
    void* const memory = take(rounded);
    if (memory == nullptr) {
        return {};
    }
    auto* const block = new (std::nothrow) Block{memory, rounded};
    if (block == nullptr) {
        std::free(memory);
        return {};
    }
    return QImage(static_cast<uchar*>(memory), pixels.width(), pixels.height(),
                  static_cast<qsizetype>(bytesPerLine), QImage::Format_RGB32, giveBack, block);
}

PageMemoryReuse::PageMemoryReuse() {
    KeptPages& pages = keptPages();
    const std::scoped_lock lock(pages.mutex);
    ++pages.holders;
}

PageMemoryReuse::~PageMemoryReuse() {
    std::vector<Block> released;
    {
        KeptPages& pages = keptPages();
        const std::scoped_lock lock(pages.mutex);
        // Pages still in use now are freed by giveBack later, as it finds no holder.
        if (--pages.holders == 0) {
            released.swap(pages.kept);
        }
    }
    freeAll(released);
}

int KeptPageCount() {
    KeptPages& pages = keptPages();
    const std::scoped_lock lock(pages.mutex);
    return static_cast<int>(pages.kept.size());
}

} // namespace tessarine::chart
