/*
 * Parsing and building helpers for the LAN transfer protocol. They read header numbers and match
 * the fixed header form of an upload's file part. They also build the multipart closing delimiter
 * and turn a sender's file name into a relative path that stays below a folder. Each is a function
 * of its arguments alone, with no shared state.
 */
#include "transfer/wire_protocol.h"

#include <vector>

#include "base/decimal.h"

namespace zv::transfer {

// Missing or bad digits give 0, so a caller cannot tell "0" from text with no number.
int64_t ParseHeaderNumber(std::string_view text) {
    const auto number =
        base::ReadDecimal(text, {.leadingBlanks = true, .sign = true, .saturate = true});
    return number ? number->value : 0;
}

namespace {

// Takes prefix off text; false when text does not start with it.
bool Take(std::string_view& text, std::string_view prefix) {
    if (text.substr(0, prefix.size()) != prefix) {
        return false;
    }
    text.remove_prefix(prefix.size());
    return true;
}

// Takes the text up to the delimiter (and the delimiter) into out.
bool TakeUntil(std::string_view& text, std::string_view delimiter, std::string& out) {
    const size_t at = text.find(delimiter);
    if (at == std::string_view::npos) {
        return false;
    }
    out.assign(text.substr(0, at));
    text.remove_prefix(at + delimiter.size());
    return true;
}

}  // namespace

// The lines are matched in a fixed order with exact spacing. The text must end right after
// Content-Length's CR LF, so an extra or reordered header fails.
std::optional<FilePartHeader> MatchFilePartHeader(std::string_view lines) {
    FilePartHeader h;
    if (!Take(lines, "Content-Disposition: form-data; name=\"") ||
        !TakeUntil(lines, "\"; filename=\"", h.name) ||
        !TakeUntil(lines, "\"\r\nContent-Type: ", h.fileName) ||
        !TakeUntil(lines, "\r\nContent-Length: ", h.contentType) ||
        !TakeUntil(lines, "\r\n", h.length) || !lines.empty()) {
        return std::nullopt;
    }
    // TakeUntil searches ahead for the next delimiter, so a value could hold a line break; file
    // name and content type are rejected when they do.
    if (h.fileName.find("\r\n") != std::string::npos ||
        h.contentType.find("\r\n") != std::string::npos) {
        return std::nullopt;
    }
    return h;
}

std::string ClosingDelimiter(std::string_view boundary) {
    std::string text = "\r\n--";
    text.append(boundary).append("--");
    return text;
}

std::string SafeRelativeName(std::string_view name) {
    if (name.find('\0') != std::string_view::npos) {
        return {};  // a file system name ends at NUL: what follows could never be checked
    }
    // A rooted name keeps only its last component, so "C:\\dir\\a.txt" gives "a.txt". A relative
    // name such as "a/./../b\\c" gives "a/b/c".
    const bool rooted =
        name.starts_with("\\") || name.starts_with("/") || (name.size() >= 2 && name[1] == ':');
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '\\' || name[i] == '/') {
            std::string_view part = name.substr(start, i - start);
            start = i + 1;
            // Only a two-character first part ending in ':' is dropped, as in "C:/a".
            if (parts.empty() && part.size() == 2 && part[1] == ':') {
                continue;  // a drive letter
            }
            if (part.empty() || part == "." || part == "..") {
                continue;
            }
            parts.push_back(part);
        }
    }
    if (parts.empty()) {
        return {};
    }
    if (rooted) {
        return std::string(parts.back());
    }
    std::string path;
    for (std::string_view part : parts) {
        if (!path.empty()) {
            path += '/';
        }
        path.append(part);
    }
    return path;
}

}  // namespace zv::transfer
