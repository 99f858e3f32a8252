#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv::settings {

/// An INI file held in memory: "[section]" lines and "key=value" lines, with section and key
/// names compared without regard to ASCII case, as the platform's profile functions do. Lines it
/// does not understand are kept as they are; writing changes only the lines it must.
class IniFile {
public:
    /// Reads the file; a missing or unreadable file gives an empty document.
    static IniFile Load(const std::string& path);
    /// Parses INI text.
    static IniFile Parse(std::string_view text);

    /// The value of a key: the text after "=", trimmed, without one pair of enclosing quotes.
    std::optional<std::string> Get(std::string_view section, std::string_view key) const;
    /// Sets a key, adding the key at the end of its section or the section at the end.
    void Set(std::string_view section, std::string_view key, std::string_view value);

    /// The text of the document.
    std::string Text() const;
    /// Writes the document to the file (atomically); false when the folder is missing or the
    /// file cannot be written.
    bool Store(const std::string& path) const;

private:
    struct Line {
        std::string text;
        std::string section;  // the section this line belongs to ("" before the first)
        std::string key;      // for key lines, else empty
        bool isHeader = false;
    };
    std::vector<Line> lines_;
    std::string newline_ = "\n";
};

}  // namespace zv::settings
