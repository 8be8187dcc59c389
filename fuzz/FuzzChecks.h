#pragma once

#include <cstdlib>

namespace tessarine::fuzz {

// A property every input must keep; a broken one ends the run at once, so that the fuzzer
// keeps the input that broke it.
inline void MustHold(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace tessarine::fuzz
