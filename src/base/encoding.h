#pragma once

#include <string>
#include <string_view>

namespace zv::base {

/// Converts UTF-8 text to GB18030, the program's text form on the LAN wire, the pipes, in XML
/// documents and fingerprints. Every character GBK (code page 936) has gets exactly its GBK
/// bytes, the euro sign included (the single byte 0x80), so a peer that only reads GBK sees
/// what it always saw; every other character gets its GB18030 sequence (four bytes for most).
/// Only bytes that are not UTF-8 become "?".
std::string Utf8ToGb18030(std::string_view utf8);

/// Converts GB18030 bytes to UTF-8. Every GBK text reads unchanged, the single byte 0x80 (the
/// euro sign of code page 936) included; byte sequences that are neither become "?".
std::string Gb18030ToUtf8(std::string_view gb18030);

/// Length in bytes of the GB18030 character that starts bytes: 1, 2 or 4; 1 for a byte that
/// starts no well-formed character (so a walk always advances). 0 for empty input.
size_t Gb18030CharLength(std::string_view bytes);

/// The longest prefix of GB18030 bytes that holds whole characters only and at most maxBytes
/// bytes: a cut that never splits a character.
std::string_view Gb18030Prefix(std::string_view gb18030, size_t maxBytes);

/// True when the bytes are well-formed UTF-8 (no overlongs, no surrogates, at most U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

/// Number of code points in well-formed UTF-8 text (bytes of a broken sequence count one each).
size_t Utf8Length(std::string_view utf8);

/// The first maxChars code points of UTF-8 text.
std::string_view Utf8Prefix(std::string_view utf8, size_t maxChars);

}  // namespace zv::base
