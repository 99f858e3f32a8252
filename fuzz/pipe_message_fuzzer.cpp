// Send-pipe and menu-pipe messages on arbitrary bytes: the 20-byte heads, the text encoding, and
// the way a message's text becomes a statement for the page. The heads must read back what they
// encode, decoded text must be UTF-8 that encodes and decodes to itself, a cut must not split a
// character, and no text may end the statement's string literal early.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/encoding.h"
#include "host/pipe_script.h"
#include "pipe/pipe_header.h"

namespace {

// True when every apostrophe and line break of the literal's inside is escaped.
bool LiteralIsClosed(const std::string& literal) {
    if (literal.size() < 2 || literal.front() != '\'' || literal.back() != '\'') {
        return false;
    }
    bool escaped = false;
    for (size_t i = 1; i + 1 < literal.size(); ++i) {
        const char c = literal[i];
        if (!escaped && (c == '\'' || c == '\n' || c == '\r')) {
            return false;
        }
        escaped = !escaped && c == '\\';
    }
    return !escaped;  // a lone backslash would escape the closing quote
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto header = zv::pipe::PipeHeader::Decode(bytes);
    if (header) {
        const auto wire = header->Encode();
        if (std::string_view(wire.data(), wire.size()) != bytes.substr(0, wire.size())) {
            std::abort();
        }
    }
    if (const auto config = zv::pipe::MenuConfig::Decode(bytes)) {
        (void)config->Encode();
    }
    const std::string_view body = bytes.substr(std::min(size, zv::pipe::PipeHeader::kSize));
    const std::string text = zv::base::Gb18030ToUtf8(body);
    // Any bytes read as UTF-8 that survives a trip back through the encoding; a cut never
    // splits a character, so it reads as the start of what the whole reads as.
    if (!zv::base::IsValidUtf8(text) ||
        zv::base::Gb18030ToUtf8(zv::base::Utf8ToGb18030(text)) != text) {
        std::abort();
    }
    const std::string_view cut = zv::base::Gb18030Prefix(body, size % 23);
    if (text.rfind(zv::base::Gb18030ToUtf8(cut), 0) != 0) {
        std::abort();
    }
    if (!LiteralIsClosed(zv::host::ScriptStringLiteral(text))) {
        std::abort();
    }
    (void)zv::host::BuildSendFileStatement(header ? header->command : 0, text);
    return 0;
}
