// The plain checks of the project reader: seeds as decimal text and SHA-256 digests.

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "job/ProjectLimits.h"

namespace {

using tessarine::job::IsSha256Text;
using tessarine::job::ReadUnsigned64;

// The expected number counts only when `read` is true; refused texts carry 0 as a filler that is
// not compared.
struct SeedCase {
    const char* text;
    bool read;
    std::uint64_t value;
};

TEST(ProjectLimits, SeedsAreWholeUnsignedNumbersOfAllTheirText) {
    const SeedCase cases[] = {
        {"0", true, 0},
        {"18446744073709551615", true, 18446744073709551615ULL},
        {"18446744073709551616", false, 0}, // one past the largest
        {"-1", false, 0},
        {"+1", false, 0},
        {" 1", false, 0},
        {"1 ", false, 0},
        {"12x", false, 0},
        {"", false, 0},
    };
    for (const SeedCase& c : cases) {
        std::uint64_t value = 0;
        // The text is streamed into the message, since a failure inside the loop would not
        // otherwise say which case it was.
        EXPECT_EQ(ReadUnsigned64(c.text, value), c.read) << c.text;
        if (c.read) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

TEST(ProjectLimits, DigestsAreSixtyFourLowerCaseHexadecimalDigits) {
    const std::string digest(64, 'a');
    EXPECT_TRUE(IsSha256Text(digest));
    // 16 digits and 48 zeros make 64, so all sixteen digits are covered at the right length.
    EXPECT_TRUE(IsSha256Text("0123456789abcdef" + std::string(48, '0')));
    EXPECT_FALSE(IsSha256Text(digest.substr(1)));
    EXPECT_FALSE(IsSha256Text(digest + "a"));
    EXPECT_FALSE(IsSha256Text(std::string(64, 'A')));
    // The length is right here; the 'g', first letter past the hexadecimal digits, must cause the
    // refusal.
    EXPECT_FALSE(IsSha256Text(std::string(63, 'a') + "g"));
}

} // namespace
