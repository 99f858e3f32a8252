#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

// Byte scanning shared by the parser and the item methods. Whitespace is exactly space, TAB,
// CR and LF; every other byte (including the bytes of GBK characters) is content.
namespace zv::xml {

/// True for space, TAB, CR and LF.
constexpr bool IsWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

/// Index of the first non-whitespace byte at or after `from` (text size when there is none).
inline std::size_t SkipWhitespace(std::string_view text, std::size_t from) {
    while (from < text.size() && IsWhitespace(text[from])) {
        ++from;
    }
    return from;
}

/// Index of the first whitespace byte at or after `from`, npos when there is none.
inline std::size_t FindWhitespace(std::string_view text, std::size_t from) {
    for (; from < text.size(); ++from) {
        if (IsWhitespace(text[from])) {
            return from;
        }
    }
    return std::string_view::npos;
}

/// Index of the first `byte` at or after `from`, npos when there is none.
inline std::size_t FindByte(std::string_view text, char byte, std::size_t from) {
    if (from >= text.size()) {
        return std::string_view::npos;
    }
    const void* hit = std::memchr(text.data() + from, byte, text.size() - from);
    return hit == nullptr ? std::string_view::npos
                          : static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
}

/// Index of the last occurrence of the two bytes `first` `second`, npos when there is none.
inline std::size_t FindLastPair(std::string_view text, char first, char second) {
    for (std::size_t i = text.size(); i >= 2; --i) {
        if (text[i - 1] == second && text[i - 2] == first) {
            return i - 2;
        }
    }
    return std::string_view::npos;
}

/// The text without whitespace at either end.
inline std::string_view TrimWhitespace(std::string_view text) {
    std::size_t begin = SkipWhitespace(text, 0);
    std::size_t end = text.size();
    while (end > begin && IsWhitespace(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}

}  // namespace zv::xml
