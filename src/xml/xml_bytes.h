#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

// Byte scanning shared by the parser and the item methods. Whitespace is exactly space, TAB,
// CR and LF; every other byte (including the bytes of GB18030 characters) is content.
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

/// Index of the first `byte` at or after `from`, npos when there is none. Tags and the texts
/// between them are short, so the first bytes are looked at inline before calling memchr.
inline std::size_t FindByte(std::string_view text, char byte, std::size_t from) {
    constexpr std::size_t kInline = 32;
    std::size_t inlineEnd = std::min(text.size(), from + kInline);
    for (std::size_t i = from; i < inlineEnd; ++i) {
        if (text[i] == byte) {
            return i;
        }
    }
    if (inlineEnd >= text.size()) {
        return std::string_view::npos;
    }
    const void* hit = std::memchr(text.data() + inlineEnd, byte, text.size() - inlineEnd);
    return hit == nullptr ? std::string_view::npos
                          : static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
}

/// Byte equality; names and tags are short, so they are compared inline.
inline bool BytesEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

/// Plain byte order (as unsigned bytes), inline for short names.
inline bool BytesLess(std::string_view a, std::string_view b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] != b[i]) {
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
        }
    }
    return a.size() < b.size();
}

/// Number of `byte` at or after `from`.
inline std::size_t CountByte(std::string_view text, char byte, std::size_t from) {
    std::size_t count = 0;
    for (std::size_t i = from; i < text.size(); ++i) {
        count += text[i] == byte ? 1 : 0;
    }
    return count;
}

/// Index of the last occurrence of the two bytes `first` `second`, npos when there is none.
/// Blocks without any `first` byte are skipped with a loop the compiler vectorises.
inline std::size_t FindLastPair(std::string_view text, char first, char second) {
    constexpr std::size_t kBlock = 32;
    const char* data = text.data();
    // Candidates for `first` lie below `end`; each candidate p has p + 1 < text.size().
    std::size_t end = text.empty() ? 0 : text.size() - 1;
    while (end >= kBlock) {
        const char* block = data + end - kBlock;
        unsigned hits = 0;
        for (std::size_t j = 0; j < kBlock; ++j) {
            hits |= block[j] == first ? 1u : 0u;
        }
        if (hits != 0) {
            for (std::size_t p = end; p-- > end - kBlock;) {
                if (data[p] == first && data[p + 1] == second) {
                    return p;
                }
            }
        }
        end -= kBlock;
    }
    for (std::size_t p = end; p-- > 0;) {
        if (data[p] == first && data[p + 1] == second) {
            return p;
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
