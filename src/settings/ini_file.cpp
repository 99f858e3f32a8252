/*
 * Keeps an INI document as a list of its lines, each tagged with its section and key, so that Get
 * and Set can search without reparsing and Text writes untouched lines back exactly as read. Load
 * reads the file's bytes and hands them to Parse. Parse records the newline style and labels every
 * line. Set either rewrites one existing key line in place or inserts a new line. Store writes the
 * result of Text back to disk.
 */
#include "settings/ini_file.h"

#include "base/strings.h"
#include "platform/file_system.h"

namespace zv::settings {

IniFile IniFile::Load(const std::string& path) {
    std::string bytes;
    if (!platform::ReadFileBytes(path, bytes)) {
        return {};
    }
    return Parse(bytes);
}

IniFile IniFile::Parse(std::string_view text) {
    IniFile ini;
    // A single CRLF anywhere makes every line CRLF when the document is written, so a file with
    // mixed endings comes out uniform.
    if (text.find("\r\n") != std::string_view::npos) {
        ini.newline_ = "\r\n";
    }
    std::string section;
    for (std::string raw : base::Split(text, '\n')) {
        // The stored text never keeps a '\r', so comparisons ignore the newline style and Text
        // adds newline_ back on each line.
        if (!raw.empty() && raw.back() == '\r') {
            raw.pop_back();
        }
        // Every line belongs to the current section; a header line then moves itself, and every
        // line after it, into the new section.
        Line line{raw, section, {}, false};
        const std::string_view trimmed = base::Trim(raw);
        if (!trimmed.empty() && trimmed.front() == '[') {
            const size_t close = trimmed.find(']');
            // "[ main ]" gives close 7, then substr(1, 6) is " main ", which trims to "main"; an
            // unclosed "[main" takes the rest of the line.
            section = std::string(base::Trim(trimmed.substr(
                1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
            line.section = section;
            line.isHeader = true;
        } else if (!trimmed.empty() && trimmed.front() != ';') {
            const size_t eq = trimmed.find('=');
            if (eq != std::string_view::npos) {
                line.key = std::string(base::Trim(trimmed.substr(0, eq)));
            }
        }
        ini.lines_.push_back(std::move(line));
    }
    // A text that ends with a newline leaves one empty line behind the last one; drop it so that
    // writing the document back does not grow it.
    if (!ini.lines_.empty() && ini.lines_.back().text.empty() && ini.lines_.back().key.empty()) {
        ini.lines_.pop_back();
    }
    return ini;
}

// Only the first matching line counts; a repeated key further on is never read.
std::optional<std::string> IniFile::Get(std::string_view section, std::string_view key) const {
    for (const Line& line : lines_) {
        if (line.isHeader || line.key.empty() || !base::EqualsIgnoreCase(line.section, section) ||
            !base::EqualsIgnoreCase(line.key, key)) {
            continue;
        }
        std::string_view value = base::Trim(line.text);
        value = base::Trim(value.substr(value.find('=') + 1));
        // For a line such as  name = "a b"  the result is a b. Quotes are removed only when both
        // ends hold the same quote character.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front()) {
            value = value.substr(1, value.size() - 2);
        }
        return std::string(value);
    }
    return std::nullopt;
}

void IniFile::Set(std::string_view section, std::string_view key, std::string_view value) {
    std::string text = std::string(key) + "=" + std::string(value);
    // Values are single lines; a line break in a value would start a new key.
    for (char& c : text) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    size_t insertAt = lines_.size();
    bool sectionFound = false;
    for (size_t i = 0; i < lines_.size(); ++i) {
        Line& line = lines_[i];
        if (!base::EqualsIgnoreCase(line.section, section)) {
            continue;
        }
        // A header of the section resets insertAt to just after it; later key lines move it on, so
        // a new key lands after the section's last key and not after trailing blank or comment
        // lines.
        if (line.isHeader) {
            sectionFound = true;
            insertAt = i + 1;
            continue;
        }
        if (!sectionFound) {
            continue;
        }
        if (base::EqualsIgnoreCase(line.key, key)) {
            // The existing key's spelling is kept and only "=value" is replaced: "Port=1" set with
            // key "port" and value 2 becomes "Port=2".
            line.text = line.key + text.substr(key.size());
            return;
        }
        if (!line.key.empty()) {
            insertAt = i + 1;
        }
    }
    // With the section absent, a header and then the key are appended at the end of the document.
    if (!sectionFound) {
        lines_.push_back({"[" + std::string(section) + "]", std::string(section), {}, true});
        insertAt = lines_.size();
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt),
                  Line{text, std::string(section), std::string(key), false});
}

std::string IniFile::Text() const {
    std::string out;
    for (const Line& line : lines_) {
        // Each line, the last one included, is followed by the newline, which pairs with Parse
        // dropping the trailing empty line so a round trip keeps the length.
        out += line.text;
        out += newline_;
    }
    return out;
}

bool IniFile::Store(const std::string& path) const {
    return platform::WriteFileAtomically(path, Text());
}

}  // namespace zv::settings
