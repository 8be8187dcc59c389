/*
 * Checks digest and seed texts strictly, accepting a text only as a whole.
 */
#include "job/ProjectLimits.h"

#include <algorithm>
#include <charconv>

namespace tessarine::job {

namespace {
constexpr std::size_t Sha256TextLength = 64;
}

bool IsSha256Text(const std::string& text) {
    return text.size() == Sha256TextLength && std::ranges::all_of(text, [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

bool ReadUnsigned64(const std::string& text, std::uint64_t& value) {
    if (text.empty()) {
        return false;
    }
    const char* end = text.data() + text.size();
    // No sign or leading space is accepted, and overflow is an error. For "12x" the scan stops at
    // x, so the answer is false although value is already 12.
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc{} && stop == end;
}

} // namespace tessarine::job
