/*
 * Reads a signed decimal integer from the front of a text under DecimalRules. Optional blanks and
 * a sign are skipped, the digits are gathered into an unsigned magnitude, and then the sign, range
 * and saturation rules turn that into a value and an end index.
 */
#include "base/decimal.h"

namespace zv::base {

std::optional<Decimal> ReadDecimal(std::string_view text, const DecimalRules& rules) {
    size_t i = 0;
    if (rules.leadingBlanks) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
            ++i;
        }
    }
    bool negative = false;
    if (rules.sign && i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // The magnitude is gathered unsigned; one past INT64_MAX is still needed for INT64_MIN.
    constexpr uint64_t kCeiling = static_cast<uint64_t>(INT64_MAX) + 1;
    const size_t firstDigit = i;
    uint64_t magnitude = 0;
    bool overflow = false;
    // Digits after an overflow are still consumed, so end lands past the whole digit run; for
    // example "99999999999999999999x" ends at 20.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (overflow) {
            continue;  // the digits still count towards where the number ends
        }
        magnitude = magnitude * 10 + static_cast<uint64_t>(text[i] - '0');
        if (magnitude > kCeiling) {
            overflow = true;
        }
    }
    // A sign with no digits after it fails, so "-" gives nullopt; under wholeText, "12 " also
    // fails.
    if (i == firstDigit || (rules.wholeText && i != text.size())) {
        return std::nullopt;
    }
    // A negative number may reach 2^63 (the magnitude of INT64_MIN), a positive one only
    // INT64_MAX.
    const uint64_t limit = negative ? kCeiling : kCeiling - 1;
    overflow = overflow || magnitude > limit;
    int64_t value = 0;
    if (overflow) {
        value = negative ? INT64_MIN : INT64_MAX;
    } else if (negative) {
        // Negating 2^63 as an int64_t is out of range, so that one magnitude maps straight to
        // INT64_MIN.
        value = magnitude == kCeiling ? INT64_MIN : -static_cast<int64_t>(magnitude);
    } else {
        value = static_cast<int64_t>(magnitude);
    }
    // With saturate, min 0, max 100 and "250" give 100 with end 3; an overflow clamps from
    // INT64_MIN or INT64_MAX.
    if (overflow || value < rules.min || value > rules.max) {
        if (!rules.saturate) {
            return std::nullopt;
        }
        value = value < rules.min ? rules.min : value > rules.max ? rules.max : value;
    }
    return Decimal{value, i};
}

}  // namespace zv::base
