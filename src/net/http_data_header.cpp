/*
 * Parses and writes HTTP header blocks. Parse splits text into lines, keeps the first line without
 * a colon as the start line, and stores the other lines as name/value items. It then reads the
 * multipart boundary from Content-Type. Write emits the text items as header lines, optionally
 * overlaid by a second map whose items replace equally named ones.
 */
#include "net/http_data_header.h"

namespace zv::net {

void CHttpDataHeader::Parse(std::string_view text, bool keep) {
    if (!keep) {
        Clear();
    }
    bool firstLine = true;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) {
            break;  // an unterminated last line is not a line
        }
        const std::string_view line = text.substr(pos, end - pos);
        // A CR skips two characters, on the assumption that LF follows it.
        pos = end + (text[end] == '\r' ? 2 : 1);
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            // Only the very first line can become the start line; later lines without a colon,
            // blank ones included, are ignored and parsing goes on.
            if (firstLine && !line.empty()) {
                startLine_ = std::string(line);
            }
        } else {
            // The value starts at the second character after the colon (one blank expected).
            const std::string_view value =
                colon + 2 <= line.size() ? line.substr(colon + 2) : std::string_view();
            SetText(line.substr(0, colon), value);
        }
        firstLine = false;
    }
    // The boundary is cleared even when keep is set, and it is taken only from the Content-Type
    // present after this parse.
    extra_.clear();
    if (const HttpItem* type = Find("Content-Type")) {
        const size_t at = type->value.find("boundary=");
        if (at != std::string::npos) {
            // Everything after "boundary=" is taken: "multipart/form-data; boundary=abc" gives
            // "abc", and any later parameters would be included too.
            extra_ = type->value.substr(at + 9);
        }
    }
}

std::string CHttpDataHeader::Write(const CHttpData* second) const {
    std::string out;
    const auto append = [&out](const HttpItem& item) {
        out.append(item.name).append(": ").append(item.value).append("\r\n");
    };
    for (const auto& [name, item] : items_) {
        if (item.kind != ItemKind::Text || (second != nullptr && second->Has(name))) {
            continue;
        }
        append(item);
    }
    if (second != nullptr) {
        // The second map's items are written after this one's, in their own name order, so an
        // overridden header changes its position.
        for (const auto& [name, item] : second->Items()) {
            if (item.kind == ItemKind::Text) {
                append(item);
            }
        }
    }
    return out;
}

}  // namespace zv::net
