/*
 * Checks ReadDecimal against one table of texts and rule sets. Each case expects either a value
 * plus the offset just past the consumed text, or a refusal. The cases show the rules at work:
 * blanks and a sign are read only when the rules allow them; reading stops at the first non-digit
 * unless wholeText is set; a value out of range is refused, or clamped to the nearest limit when
 * saturate is set.
 */
#include "base/decimal.h"

#include <gtest/gtest.h>

#include <climits>

namespace zv::base {
namespace {

// One table for every rule set the callers use; nullopt is written as end == npos.
TEST(Decimal, RulesTable) {
    // The all-ones size_t can never be a real end offset, so an end equal to kNone marks a case
    // that must be refused.
    constexpr size_t kNone = static_cast<size_t>(-1);
    const DecimalRules plain{};
    const DecimalRules unsignedRange{.min = 0};
    // Clamps to the int range instead of refusing. "99999999999" gives INT_MAX, and end is still
    // 11, past all eleven digits.
    const DecimalRules atoi{
        .leadingBlanks = true, .sign = true, .saturate = true, .min = INT_MIN, .max = INT_MAX};
    // Saturates to the int64 range: "-99999999999999999999999" gives INT64_MIN with end 24,
    // covering the sign and all 23 digits.
    const DecimalRules header{.leadingBlanks = true, .sign = true, .saturate = true};
    // Refuses "42 " even though it starts with a valid number, because the whole text must be
    // digits.
    const DecimalRules whole{.wholeText = true, .min = 0};
    const DecimalRules expiry{.saturate = true, .min = 0};
    // Without saturate, 4294967296 is refused, one past the 0xFFFFFFFF max.
    const DecimalRules small{.max = 0xFFFFFFFF};
    struct Case {
        const char* text;
        const DecimalRules* rules;
        int64_t value;
        size_t end;
    };
    const Case cases[] = {
        {"123", &plain, 123, 3},
        {"123-456", &plain, 123, 3},
        {"", &plain, 0, kNone},
        {"x1", &plain, 0, kNone},
        {" 1", &plain, 0, kNone},  // blanks only where the rules allow them
        {"-1", &plain, 0, kNone},  // a sign only where the rules allow it
        {"9223372036854775807", &plain, INT64_MAX, 19},
        {"9223372036854775808", &plain, 0, kNone},
        {"99999999999999999999999", &unsignedRange, 0, kNone},
        {"007", &unsignedRange, 7, 3},
        {" \t-12x", &atoi, -12, 5},
        {"+7", &atoi, 7, 2},
        {"-", &atoi, 0, kNone},
        {"99999999999", &atoi, INT_MAX, 11},
        {"-99999999999", &atoi, INT_MIN, 12},
        {"-9223372036854775808", &header, INT64_MIN, 20},
        {"-99999999999999999999999", &header, INT64_MIN, 24},
        {"99999999999999999999999", &header, INT64_MAX, 23},
        {"42", &whole, 42, 2},
        {"42 ", &whole, 0, kNone},
        {"-42", &whole, 0, kNone},
        {"99999999999999999999999", &expiry, INT64_MAX, 23},
        {"4294967295", &small, 4294967295, 10},
        {"4294967296", &small, 0, kNone},
    };
    for (const Case& c : cases) {
        const auto number = ReadDecimal(c.text, *c.rules);
        if (c.end == kNone) {
            EXPECT_FALSE(number.has_value()) << '"' << c.text << '"';
            continue;
        }
        // ASSERT ends the test here, so an unexpected refusal never reaches the dereferences
        // below.
        ASSERT_TRUE(number.has_value()) << '"' << c.text << '"';
        EXPECT_EQ(number->value, c.value) << '"' << c.text << '"';
        EXPECT_EQ(number->end, c.end) << '"' << c.text << '"';
    }
}

}  // namespace
}  // namespace zv::base
