#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zv::base {

/// How ReadDecimal treats the text around and the size of a number. The defaults read plain
/// digits at the front of the text into the 64-bit signed range and fail on overflow.
struct DecimalRules {
    bool leadingBlanks = false;  ///< blanks and tabs before the number are skipped
    bool sign = false;           ///< an optional '+' or '-' before the digits
    bool wholeText = false;      ///< nothing may follow the digits
    bool saturate = false;       ///< out of range: clamp at min/max instead of failing
    int64_t min = INT64_MIN;     ///< smallest value accepted
    int64_t max = INT64_MAX;     ///< largest value accepted
};

/// A number read from text, and where it ended (the index of the first byte after its digits).
struct Decimal {
    int64_t value = 0;
    size_t end = 0;
};

/// Reads a decimal number at the front of text by the given rules; nullopt when there are no
/// digits, text follows under wholeText, or the value is out of range without saturate.
std::optional<Decimal> ReadDecimal(std::string_view text, const DecimalRules& rules = {});

}  // namespace zv::base
