/*
 * Reads and writes url-encoded form text and holds the parts of a multipart form: text fields,
 * in-memory file contents and files referred to by path. Parse and Write pass text fields through
 * without percent-decoding or encoding; DecodeFormText is the separate decoder. Any non-text item
 * makes HasParts true, which sends a request down the multipart path.
 */
#include "net/http_data_sub.h"

#include <filesystem>
#include <system_error>

namespace zv::net {

void CHttpDataSub::Parse(std::string_view text, bool keep) {
    if (!keep) {
        Clear();
    }
    size_t pos = 0;
    // Using `<=` lets the piece after the last '&' be read. For example, "a=1&&b" gives a="1" and
    // b="", and the empty piece in between is skipped.
    while (pos <= text.size()) {
        size_t end = text.find('&', pos);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view piece = text.substr(pos, end - pos);
        if (!piece.empty()) {
            const size_t eq = piece.find('=');
            if (eq == std::string_view::npos) {
                SetText(piece, {});
            } else {
                // Only the first '=' splits the piece, so "a=b=c" gives a the value "b=c".
                SetText(piece.substr(0, eq), piece.substr(eq + 1));
            }
        }
        pos = end + 1;
    }
}

std::string CHttpDataSub::Write(const CHttpData*) const {
    std::string out;
    for (const auto& [name, item] : items_) {
        if (item.kind != ItemKind::Text) {
            continue;
        }
        if (!out.empty()) {
            out.push_back('&');
        }
        // Items are written in name order with no encoding; non-text items are left out of this
        // text.
        out.append(name).append("=").append(item.value);
    }
    return out;
}

void CHttpDataSub::AddMemory(std::string_view name, std::string_view fileName, std::string bytes,
                             std::string_view contentType) {
    HttpItem item;
    item.name = std::string(name);
    // value holds the file name sent in the part's filename attribute.
    item.value = std::string(fileName);
    item.length = bytes.size();
    item.data = std::move(bytes);
    item.kind = ItemKind::Memory;
    item.contentType = std::string(contentType);
    SetItem(std::move(item));
}

bool CHttpDataSub::AddFile(std::string_view name, std::string_view localPath,
                           std::string_view wireName, std::string_view contentType) {
    HttpItem item;
    item.name = std::string(name);
    // An empty wireName sends the local path itself as the filename.
    item.value = std::string(wireName.empty() ? localPath : wireName);
    item.localPath = std::string(localPath);
    item.kind = ItemKind::File;
    item.contentType = std::string(contentType);
    std::error_code ec;
    const auto size = std::filesystem::file_size(std::filesystem::path(item.localPath), ec);
    // When the size cannot be read, the item is still added with length 0, and the call returns
    // false.
    item.length = ec ? 0 : size;
    SetItem(std::move(item));
    return !ec;
}

bool CHttpDataSub::HasParts() const {
    for (const auto& [name, item] : items_) {
        if (item.kind != ItemKind::Text) {
            return true;
        }
    }
    return false;
}

std::string DecodeFormText(std::string_view text) {
    const auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        if (c >= 'A' && c <= 'F') {
            return c - 'A' + 10;
        }
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Both hex digits must exist. "a%41" gives "aA", "%4" and "%zz" stay literal, and '+' is
        // left as it is.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int hi = hex(text[i + 1]);
            const int lo = hex(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

}  // namespace zv::net
