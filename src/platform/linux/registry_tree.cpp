/*
 * Keeps a registry hive as an in-memory tree of keys and converts it to and from a text format
 * made of bracketed section lines and value lines. ParseHive reads the text line by line. A
 * section line resolves its backslash path through SplitKeyPath and FindOrAdd and makes that key
 * current, and each value line after it is read by ParseValueLine and stored with SetValue.
 * SerializeHive writes a header, then SerializeKey writes each key's section and values before
 * recursing into its children. The escapes written by Quoted are exactly the ones ReadQuoted
 * accepts, and every name lookup in the tree ignores ASCII case.
 */
#include "platform/linux/registry_tree.h"

#include <algorithm>
#include <cstdio>

#include "base/strings.h"

namespace zv::platform::registry {
namespace {

// The header starts with ';', so ParseHive skips it as a comment line when the file is read back.
constexpr std::string_view kFileHeader = "; zv registry: one section per key, then its values\n";
// The prefix is matched without regard to case when parsing and is always written in lower case.
constexpr std::string_view kDwordPrefix = "dword:";
// Deeper paths are refused, so that no file can make the recursive walks run out of stack.
constexpr size_t kMaxKeyDepth = 512;

// Reads a quoted text starting at text[pos] == '"'; pos ends after the closing quote.
std::optional<std::string> ReadQuoted(std::string_view text, size_t& pos) {
    // The caller must point pos at the opening quote; otherwise nothing is read and pos is left
    // unchanged.
    if (pos >= text.size() || text[pos] != '"') {
        return std::nullopt;
    }
    std::string out;
    // The only escapes accepted are \\, \", \n, \r and \0. Any other escape, a trailing backslash
    // or a missing closing quote rejects the whole text, and pos moves only on success.
    for (size_t i = pos + 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            pos = i + 1;
            return out;
        }
        if (c != '\\') {
            out.push_back(c);
            continue;
        }
        // A backslash as the last character has nothing to escape.
        if (++i >= text.size()) {
            return std::nullopt;
        }
        switch (text[i]) {
            case '\\':
                out.push_back('\\');
                break;
            case '"':
                out.push_back('"');
                break;
            case 'n':
                out.push_back('\n');
                break;
            case 'r':
                out.push_back('\r');
                break;
            case '0':
                out.push_back('\0');
                break;
            default:
                return std::nullopt;
        }
    }
    return std::nullopt;
}

// Inverse of ReadQuoted: for example, a"b becomes "a\"b" with its quotes. Every byte other than
// the five escaped ones is copied unchanged.
std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\0':
                out += "\\0";
                break;
            default:
                out.push_back(c);
        }
    }
    out.push_back('"');
    return out;
}

std::optional<uint32_t> ParseDword(std::string_view digits) {
    // Eight hex digits at most, so the value always fits in 32 bits: "ffffffff" gives 4294967295,
    // while nine digits are refused.
    if (digits.empty() || digits.size() > 8) {
        return std::nullopt;
    }
    uint32_t value = 0;
    for (const char c : digits) {
        uint32_t digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<uint32_t>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<uint32_t>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<uint32_t>(c - 'A' + 10);
        } else {
            return std::nullopt;
        }
        // Each digit shifts the value by one hex place. For "1f": 0, then 1, then 1<<4|15 = 31.
        value = value << 4 | digit;
    }
    return value;
}

// One value line: @="text", "name"="text" or "name"=dword:0000001f, nothing after it.
bool ParseValueLine(std::string_view line, std::string& name, RegistryValue& value) {
    size_t pos = 0;
    if (line.empty()) {
        return false;
    }
    // '@' names the default value, which is stored with an empty name; SerializeKey writes an
    // empty name back as '@'.
    if (line[0] == '@') {
        name.clear();
        pos = 1;
    } else if (auto quoted = ReadQuoted(line, pos)) {
        name = std::move(*quoted);
    } else {
        return false;
    }
    // No space is allowed between the name and '='.
    if (pos >= line.size() || line[pos] != '=') {
        return false;
    }
    ++pos;
    if (auto text = ReadQuoted(line, pos)) {
        // After a quoted text, only what base::Trim removes may follow; anything else rejects the
        // line.
        if (!base::Trim(line.substr(pos)).empty()) {
            return false;
        }
        value = std::move(*text);
        return true;
    }
    // A value that is not quoted must be a dword.
    std::string_view rest = line.substr(pos);
    if (rest.size() < kDwordPrefix.size() ||
        !base::EqualsIgnoreCase(rest.substr(0, kDwordPrefix.size()), kDwordPrefix)) {
        return false;
    }
    // The digits are passed through base::Trim, so "dword:0000001f" with trailing blanks still
    // gives 31.
    const auto number = ParseDword(base::Trim(rest.substr(kDwordPrefix.size())));
    if (!number) {
        return false;
    }
    value = *number;
    return true;
}

// Writes "[path]", one line per value and a blank line, then each child depth-first with its name
// appended after a backslash. For example, a child Software of root HKEY_CURRENT_USER gets
// "[HKEY_CURRENT_USER\Software]". The recursion is as deep as the tree, which SplitKeyPath limits
// when the tree comes from parsed sections.
void SerializeKey(const RegistryKey& key, const std::string& path, std::string& out) {
    out.append("[").append(path).append("]\n");
    for (const auto& [name, value] : key.values) {
        // An empty name is the default value and is written as '@'.
        out.append(name.empty() ? std::string("@") : Quoted(name)).append("=");
        if (const auto* text = std::get_if<std::string>(&value)) {
            out.append(Quoted(*text));
        } else {
            char digits[16];
            // "%08x" gives eight lowercase hex digits (31 becomes "0000001f"), which ParseDword
            // reads back; 16 bytes hold the digits and the NUL.
            std::snprintf(digits, sizeof digits, "%08x", std::get<uint32_t>(value));
            out.append(kDwordPrefix).append(digits);
        }
        out.append("\n");
    }
    out.append("\n");
    for (const auto& child : key.children) {
        SerializeKey(*child, path + "\\" + child->name, out);
    }
}

}  // namespace

// Linear search that returns the first case-insensitive match. Although the method is const, the
// pointer it returns allows changing the child.
RegistryKey* RegistryKey::Child(std::string_view childName) const {
    for (const auto& child : children) {
        if (base::EqualsIgnoreCase(child->name, childName)) {
            return child.get();
        }
    }
    return nullptr;
}

// A new child goes at the end, which keeps creation order. It keeps the spelling it was asked for,
// and a later lookup in another case finds it instead of adding a second one.
RegistryKey& RegistryKey::ChildOrAdd(std::string_view childName) {
    if (RegistryKey* existing = Child(childName)) {
        return *existing;
    }
    children.push_back(std::make_unique<RegistryKey>());
    children.back()->name = std::string(childName);
    return *children.back();
}

// An empty path gives this key itself; the walk stops at the first missing level.
RegistryKey* RegistryKey::Find(const std::vector<std::string>& path) {
    RegistryKey* key = this;
    for (const std::string& level : path) {
        key = key->Child(level);
        if (key == nullptr) {
            return nullptr;
        }
    }
    return key;
}

// Never fails: each missing level is added in turn, and an empty path gives this key.
RegistryKey& RegistryKey::FindOrAdd(const std::vector<std::string>& path) {
    RegistryKey* key = this;
    for (const std::string& level : path) {
        key = &key->ChildOrAdd(level);
    }
    return *key;
}

const RegistryValue* RegistryKey::Value(std::string_view valueName) const {
    for (const auto& [name, value] : values) {
        if (base::EqualsIgnoreCase(name, valueName)) {
            return &value;
        }
    }
    return nullptr;
}

// Variant equality compares both type and content, so the text "1" and dword 1 differ and
// replacing one with the other returns true. A replaced value keeps its original name spelling and
// position.
bool RegistryKey::SetValue(std::string_view valueName, const RegistryValue& value) {
    for (auto& [name, existing] : values) {
        if (base::EqualsIgnoreCase(name, valueName)) {
            if (existing == value) {
                return false;
            }
            existing = value;
            return true;
        }
    }
    // A new value goes at the end, so values keep the order they were added.
    values.emplace_back(std::string(valueName), value);
    return true;
}

// Only the first match is removed; SetValue never stores two values whose names differ only in
// case.
bool RegistryKey::RemoveValue(std::string_view valueName) {
    const auto it = std::find_if(values.begin(), values.end(), [&](const auto& entry) {
        return base::EqualsIgnoreCase(entry.first, valueName);
    });
    if (it == values.end()) {
        return false;
    }
    values.erase(it);
    return true;
}

bool RegistryKey::RemoveChild(std::string_view childName) {
    const auto it = std::find_if(children.begin(), children.end(), [&](const auto& child) {
        return base::EqualsIgnoreCase(child->name, childName);
    });
    if (it == children.end()) {
        return false;
    }
    // Erasing the unique_ptr destroys the whole subtree, so pointers into it must not be used
    // afterwards.
    children.erase(it);
    return true;
}

// Empty levels from base::Split are skipped, so a doubled, leading or trailing backslash adds no
// level.
std::optional<std::vector<std::string>> SplitKeyPath(std::string_view path) {
    std::vector<std::string> levels;
    for (std::string& level : base::Split(path, '\\')) {
        // The view has length 3 so the NUL is part of the set; a plain literal would end before
        // it.
        if (level.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
            return std::nullopt;
        }
        if (!level.empty()) {
            levels.push_back(std::move(level));
        }
    }
    // Depth is counted after dropping empty levels.
    if (levels.size() > kMaxKeyDepth) {
        return std::nullopt;
    }
    return levels;
}

// current stays null until a usable section is seen, so value lines before the first section, or
// under a skipped one, are dropped.
RegistryKey ParseHive(std::string_view text, std::string_view hiveName) {
    RegistryKey root;
    root.name = std::string(hiveName);
    RegistryKey* current = nullptr;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        // When the last line has no newline, end is text.size() and start passes it, which ends
        // the loop.
        start = end + 1;
        // A trailing '\r' is dropped, so files with CRLF line ends read the same as files with LF.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // Blank lines and lines starting with ';' or '#' are comments.
        if (base::Trim(line).empty() || line[0] == ';' || line[0] == '#') {
            continue;
        }
        if (line[0] == '[') {
            // current is reset before validating, so values under a malformed section never land
            // in the previous key.
            current = nullptr;
            if (line.size() < 2 || line.back() != ']') {
                continue;
            }
            auto levels = SplitKeyPath(line.substr(1, line.size() - 2));
            // The first level must be the hive's name: "[HKEY_CURRENT_USER\Software\Zv]" read for
            // hive HKEY_CURRENT_USER leads to Software, then Zv.
            if (!levels || levels->empty() || !base::EqualsIgnoreCase(levels->front(), hiveName)) {
                continue;
            }
            // After the hive level is removed, a section naming only the hive gives an empty path,
            // that is, the root itself.
            levels->erase(levels->begin());
            current = &root.FindOrAdd(*levels);
            continue;
        }
        std::string name;
        RegistryValue value;
        // A value that appears again in the same key replaces the earlier one through SetValue.
        if (current != nullptr && ParseValueLine(line, name, value)) {
            current->SetValue(name, value);
        }
    }
    return root;
}

std::string SerializeHive(const RegistryKey& root) {
    // The header is followed by a blank line, then the root's section.
    std::string out(kFileHeader);
    out.append("\n");
    SerializeKey(root, root.name, out);
    return out;
}

}  // namespace zv::platform::registry
