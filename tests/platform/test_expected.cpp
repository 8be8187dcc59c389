/*
 * Checks a type that holds either a value or an error. A small digit parser and a void check built
 * on it produce both states, and a table of inputs runs through the ways of asking for and reading
 * them. A second test covers equal value and error types and a value that can only be moved.
 */
#include <memory>
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "platform/Expected.h"

using tessarine::platform::Expected;
using tessarine::platform::Unexpected;

namespace {

// A parse that fails on anything but a digit, the way the program's operations report.
Expected<int, std::string> digitOf(char c) {
    if (c < '0' || c > '9') {
        return Unexpected(std::string("not a digit: ") + c);
    }
    return c - '0';
}

Expected<void, std::string> checkDigit(char c) {
    // Passes the parser's error on unchanged and drops the digit on success.
    if (const auto digit = digitOf(c); !digit) {
        return Unexpected(digit.error());
    }
    return {};
}

struct Case {
    char input;
    bool succeeds;
    int value;
    std::string error;
};

constexpr char NotADigit = 'x';

// '0' matters: its value is 0, yet the result must still convert to true.
const Case Cases[] = {
    {'7', true, 7, ""},
    {'0', true, 0, ""},
    {NotADigit, false, 0, "not a digit: x"},
};

} // namespace

TEST(Expected, HoldsTheValueOrTheReason) {
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.input);
        const auto digit = digitOf(c.input);
        const auto checked = checkDigit(c.input);
        EXPECT_EQ(digit.has_value(), c.succeeds);
        EXPECT_EQ(static_cast<bool>(digit), c.succeeds);
        EXPECT_EQ(checked.has_value(), c.succeeds);
        // -1 is no digit, so the fallback cannot be taken for a parsed value.
        EXPECT_EQ(digit.value_or(-1), c.succeeds ? c.value : -1);
        if (c.succeeds) {
            EXPECT_EQ(digit.value(), c.value);
            EXPECT_EQ(*digit, c.value);
            EXPECT_NO_THROW(checked.value());
            EXPECT_THROW((void)digit.error(), std::bad_variant_access);
            EXPECT_THROW((void)checked.error(), std::bad_variant_access);
        } else {
            EXPECT_EQ(digit.error(), c.error);
            EXPECT_EQ(checked.error(), c.error);
            EXPECT_THROW((void)digit.value(), std::bad_variant_access);
            EXPECT_THROW(checked.value(), std::bad_variant_access);
        }
    }
}

TEST(Expected, SameTypeForValueAndErrorAndMoveOnlyValues) {
    // A value and an error of the same type stay apart.
    const Expected<std::string, std::string> value = std::string("made");
    // The Unexpected wrapper makes this an error; the bare string above became the value.
    const Expected<std::string, std::string> error = Unexpected(std::string("why"));
    EXPECT_EQ(value.value(), "made");
    EXPECT_EQ(value->size(), 4u);
    EXPECT_FALSE(error);
    EXPECT_EQ(error.error(), "why");

    Expected<std::unique_ptr<int>, std::string> owned = std::make_unique<int>(5);
    // value() on an rvalue lets the unique_ptr move out; a copy would not compile.
    const std::unique_ptr<int> taken = std::move(owned).value();
    EXPECT_EQ(*taken, 5);
}
