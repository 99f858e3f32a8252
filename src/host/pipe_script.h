#pragma once

// How a text from the send pipe becomes a call of the page's i_SendFile.

#include <cstdint>
#include <string>
#include <string_view>

namespace zv::host {

/// The script statement for one pipe text, and whether the window comes to the front first.
struct SendFileStatement {
    std::string script;
    bool bringToFront = false;
};

/// The text with each pair of backslashes replaced by one, left to right, done twice: a path
/// written with single or doubled backslashes comes out with single ones.
std::string CollapseBackslashPairs(std::string_view text);

/// A single-quoted JavaScript string literal that denotes exactly `textUtf8`: backslashes and
/// apostrophes escaped, line breaks (also U+2028/U+2029) and other control characters as
/// escapes, "<" as "\x3C" so no markup sequence appears; other characters unchanged.
std::string ScriptStringLiteral(std::string_view textUtf8);

/// "i_SendFile(code,'text',0);" for a pipe text (UTF-8): code -1 for 90000000 (which also
/// brings the window to the front), -2..-5 for 90000001..90000004, else the command in
/// decimal; the text after CollapseBackslashPairs, as a string literal.
SendFileStatement BuildSendFileStatement(uint32_t command, std::string_view textUtf8);

}  // namespace zv::host
