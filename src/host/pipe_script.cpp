/*
 * Turns a pipe text into a call of the page's i_SendFile. BuildSendFileStatement picks the numeric
 * code, CollapseBackslashPairs normalises the path separators, and ScriptStringLiteral quotes the
 * result so that no character of the text can end the literal or the statement.
 */
#include "host/pipe_script.h"

#include "pipe/pipe_header.h"

namespace zv::host {
namespace {

// One left-to-right pass copies each backslash and skips a backslash right after it. Four
// backslashes give two, and three also give two, because the third has no partner.
std::string CollapseOnce(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        out.push_back(text[i]);
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
            ++i;
        }
    }
    return out;
}

// Writes c as \xHH with two uppercase hex digits, high nibble first; 0x1F gives \x1F.
void AppendHexEscape(std::string& out, unsigned char c) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out += "\\x";
    out.push_back(kDigits[c >> 4]);
    out.push_back(kDigits[c & 0xF]);
}

}  // namespace

std::string CollapseBackslashPairs(std::string_view text) {
    // Two passes: four backslashes become two and then one, while a single backslash stays.
    return CollapseOnce(CollapseOnce(text));
}

std::string ScriptStringLiteral(std::string_view textUtf8) {
    std::string out = "'";
    out.reserve(textUtf8.size() + 2);
    for (size_t i = 0; i < textUtf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(textUtf8[i]);
        // U+2028 and U+2029 end a line inside older script engines' string literals.
        if (c == 0xE2 && i + 2 < textUtf8.size() && textUtf8[i + 1] == '\x80' &&
            (textUtf8[i + 2] == '\xA8' || textUtf8[i + 2] == '\xA9')) {
            out += textUtf8[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
            i += 2;
            continue;
        }
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\'':
                out += "\\'";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '<':
                out += "\\x3C";
                break;
            default:
                // The remaining C0 control bytes and DEL become hex escapes; bytes from 0x80 up,
                // which make up UTF-8 sequences, pass through unchanged.
                if (c < 0x20 || c == 0x7F) {
                    AppendHexEscape(out, c);
                } else {
                    out.push_back(static_cast<char>(c));
                }
        }
    }
    out.push_back('\'');
    return out;
}

SendFileStatement BuildSendFileStatement(uint32_t command, std::string_view textUtf8) {
    SendFileStatement statement;
    std::string code;
    if (command >= pipe::kCommandSendFiles && command <= pipe::kCommandSendFiles + 4) {
        // Offsets 0..4 from kCommandSendFiles map to -1..-5, so kCommandSendFiles + 2 gives -3;
        // only offset 0 asks for the window to come to the front.
        code = std::to_string(-1 - static_cast<int>(command - pipe::kCommandSendFiles));
        statement.bringToFront = command == pipe::kCommandSendFiles;
    } else {
        code = std::to_string(command);
    }
    statement.script =
        "i_SendFile(" + code + "," + ScriptStringLiteral(CollapseBackslashPairs(textUtf8)) + ",0);";
    return statement;
}

}  // namespace zv::host
