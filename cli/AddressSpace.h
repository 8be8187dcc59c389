#pragma once

#include <cstdint>
#include <optional>

namespace tessarine::cli {

// A limit on the process's address space (ulimit -v) counts every mapping, not only the
// memory in use: each thread's stack as reserved, each malloc arena's reservation, the
// libraries. Where a library runs out of it halfway (the font library setting up a font,
// Qt growing a path) it does not fail, it crashes; so a limited run keeps those
// reservations small, and holds its own large buffers within what the limit leaves after a
// margin for the libraries.
//
// Reads the limit and what the process maps by now. Where there is a limit, the threads
// started from now on reserve small stacks and malloc keeps few arenas, and the result is
// the address space left for the batch's large buffers (it may be 0 or less); none where
// there is no limit.
std::optional<std::int64_t> PrepareForAddressSpaceLimit();

} // namespace tessarine::cli
