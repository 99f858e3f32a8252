/*
 * Parses a Content-Range header value by taking fields off the front of a string view in order:
 * the unit word, the first offset, a dash, the last offset, a slash, then either a star or a
 * total. A missing separator or number anywhere rejects the whole value.
 */
#include "net/content_range.h"

#include "base/decimal.h"

namespace zv::net {
namespace {

// Reads decimal digits at the front of text; nullopt when there are none or they overflow.
std::optional<std::uint64_t> TakeNumber(std::string_view& text) {
    const auto number = base::ReadDecimal(text, {.min = 0});
    if (!number) {
        return std::nullopt;
    }
    text.remove_prefix(number->end);
    return static_cast<std::uint64_t>(number->value);
}

}  // namespace

std::optional<ContentRange> ParseContentRange(std::string_view value) {
    while (!value.empty() && value.front() == ' ') {
        value.remove_prefix(1);
    }
    // Accepts "bytes " or "bytes=" once leading spaces are gone, so "bytes 0-499/1234" gives first
    // 0, last 499 and total 1234.
    if (value.substr(0, 5) != "bytes" || value.size() < 6 || (value[5] != ' ' && value[5] != '=')) {
        return std::nullopt;
    }
    value.remove_prefix(6);
    ContentRange range;
    const auto first = TakeNumber(value);
    if (!first || value.empty() || value.front() != '-') {
        return std::nullopt;
    }
    value.remove_prefix(1);
    const auto last = TakeNumber(value);
    if (!last || value.empty() || value.front() != '/') {
        return std::nullopt;
    }
    value.remove_prefix(1);
    range.first = *first;
    range.last = *last;
    if (value.substr(0, 1) != "*") {
        const auto total = TakeNumber(value);
        if (!total) {
            return std::nullopt;
        }
        range.total = *total;
    }
    // "bytes 5-3/10" and "bytes 0-10/10" fail here. With a star the total stays 0, so only last <
    // first is checked.
    if (range.last < range.first || (range.total != 0 && range.last >= range.total)) {
        return std::nullopt;
    }
    return range;
}

}  // namespace zv::net
