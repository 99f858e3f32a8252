/*
 * Small ASCII-only text helpers: case mapping and comparison, trimming, an atoi-like parse built
 * on ReadDecimal, adding a trailing folder slash, and splitting.
 */
#include "base/strings.h"

#include <climits>

#include "base/decimal.h"

namespace zv::base {

std::string ToUpperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    // Only a to z are folded; bytes of a multibyte encoding compare as they are.
    const auto upper = [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    };
    for (size_t i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i])) {
            return false;
        }
    }
    return true;
}

std::string_view Trim(std::string_view text) {
    const char* ws = " \t\r\n";
    const size_t first = text.find_first_not_of(ws);
    // An empty or all-blank text gives an empty view.
    if (first == std::string_view::npos) {
        return {};
    }
    const size_t last = text.find_last_not_of(ws);
    return text.substr(first, last - first + 1);
}

int ParseDecimal(std::string_view text) {
    // Saturating at the int bounds keeps the cast below in range: "  -99999999999" gives INT_MIN,
    // "12ab" gives 12 and "abc" gives 0.
    const auto number = ReadDecimal(
        text,
        {.leadingBlanks = true, .sign = true, .saturate = true, .min = INT_MIN, .max = INT_MAX});
    return number ? static_cast<int>(number->value) : 0;
}

std::string WithTrailingSlash(std::string_view folder) {
    std::string out(folder);
    if (!out.empty() && out.back() != '/') {
        out.push_back('/');
    }
    return out;
}

// Each separator starts a new part, empty ones included: "a,,b" gives "a", "" and "b", and an
// empty text gives one empty part.
std::vector<std::string> Split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t pos = text.find(separator, start);
        if (pos == std::string_view::npos) {
            parts.emplace_back(text.substr(start));
            return parts;
        }
        parts.emplace_back(text.substr(start, pos - start));
        start = pos + 1;
    }
}

}  // namespace zv::base
