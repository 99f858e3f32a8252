#pragma once

#include <string>
#include <string_view>

namespace zv::base {

/// Converts UTF-8 text to GBK (code page 936); characters GBK lacks, and bytes that are not UTF-8,
/// become "?".
std::string Utf8ToGbk(std::string_view utf8);

/// Converts GBK (code page 936) bytes to UTF-8; byte sequences that are not GBK become "?".
std::string GbkToUtf8(std::string_view gbk);

/// True when the bytes are well-formed UTF-8 (no overlongs, no surrogates, at most U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

/// Number of code points in well-formed UTF-8 text (bytes of a broken sequence count one each).
size_t Utf8Length(std::string_view utf8);

/// The first maxChars code points of UTF-8 text.
std::string_view Utf8Prefix(std::string_view utf8, size_t maxChars);

}  // namespace zv::base
