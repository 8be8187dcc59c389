#include "cli/AddressSpace.h"

#include <fstream>
#include <string>

#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>

namespace tessarine::cli {

namespace {

// A thread's stack reserves the stack limit (8 MB by default) of address space; the
// program's threads use a small part of it.
constexpr std::size_t LimitedThreadStackBytes = std::size_t{2} << 20;
// Each malloc arena reserves 64 MB of address space; with one per thread the limit would go
// on reservations alone.
constexpr int LimitedMallocArenas = 2;
// What the libraries take beside the batch's own buffers while charts are drawn: font
// engines and their caches, the painters' paths and spans, the threads' stacks.
constexpr std::int64_t LibraryMarginBytes = std::int64_t{64} << 20;
constexpr std::int64_t BytesPerKilobyte = 1024;

// The address space the process maps now (VmSize), in bytes; 0 when it cannot be read.
std::int64_t mappedBytes() {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == "VmSize:") {
            std::int64_t kilobytes = 0;
            status >> kilobytes;
            return kilobytes * BytesPerKilobyte;
        }
    }
    return 0;
}

} // namespace

std::optional<std::int64_t> PrepareForAddressSpaceLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return std::nullopt;
    }
    pthread_attr_t attributes;
    if (::pthread_attr_init(&attributes) == 0) {
        ::pthread_attr_setstacksize(&attributes, LimitedThreadStackBytes);
        ::pthread_setattr_default_np(&attributes);
        ::pthread_attr_destroy(&attributes);
    }
    ::mallopt(M_ARENA_MAX, LimitedMallocArenas);
    return static_cast<std::int64_t>(limit.rlim_cur) - mappedBytes() - LibraryMarginBytes;
}

} // namespace tessarine::cli
