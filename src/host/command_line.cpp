/*
 * Turns argv into one command-line text and reads that text back in two independent ways.
 * CommandLinePaths splits it like a shell into arguments and keeps the non-option ones as paths,
 * while Tokens scans it for switch tokens that ParseCommandLine matches against the h, z,
 * maintenance and registration names. JoinArguments quotes each argument that is not a plain
 * switch, which lets both readers find whole paths and the update's two quoted texts.
 */
#include "host/command_line.h"

#include <utility>

#include "base/strings.h"

namespace zv::host {
namespace {

// Only space and tab separate; CR and LF count as ordinary characters.
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Compared with the upper-cased token for exact equality, so "office7n" matches only OFFICE7N and
// not OFFICE7.
const std::pair<const char*, MaintenanceSwitch> kMaintenance[] = {
    {"RIGHTMENU", MaintenanceSwitch::RightMenu},   {"OFFICE6", MaintenanceSwitch::Office6},
    {"OFFICE7", MaintenanceSwitch::Office7},       {"OFFICE7N", MaintenanceSwitch::Office7n},
    {"OFFICEOCX", MaintenanceSwitch::OfficeOcx},   {"AUTORUN", MaintenanceSwitch::Autorun},
    {"SETAUTORUN", MaintenanceSwitch::SetAutorun}, {"NOAUTORUN", MaintenanceSwitch::NoAutorun},
};

const std::pair<const char*, RegistrationSwitch> kRegistration[] = {
    {"REGSERVER", RegistrationSwitch::RegServer},
    {"UNREGSERVER", RegistrationSwitch::UnregServer},
    {"REGSERVERPERUSER", RegistrationSwitch::RegServerPerUser},
    {"UNREGSERVERPERUSER", RegistrationSwitch::UnregServerPerUser},
};

// Reads a double-quoted text at pos (after blanks); advances pos past its closing quote.
std::optional<std::string> QuotedText(std::string_view line, size_t& pos) {
    // Blanks are skipped even when no quote follows, so pos may move on a failed read. Quotes are
    // not doubled here: the first quote after the opening one closes, so "a""b" reads as a.
    while (pos < line.size() && IsBlank(line[pos])) {
        ++pos;
    }
    if (pos >= line.size() || line[pos] != '"') {
        return std::nullopt;
    }
    const size_t close = line.find('"', pos + 1);
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    std::string text(line.substr(pos + 1, close - pos - 1));
    pos = close + 1;
    return text;
}

// The "z" token's archive and target: a blank right after the token, then two quoted texts.
std::optional<UpdateInstall> UpdateTexts(std::string_view line, size_t tokenEnd) {
    // The token must be followed by a blank: -z "u.zip" "/opt/zv" gives archive u.zip and target
    // /opt/zv, while a line ending in -z gives nothing.
    if (tokenEnd >= line.size() || !IsBlank(line[tokenEnd])) {
        return std::nullopt;
    }
    size_t pos = tokenEnd;
    std::optional<std::string> archive = QuotedText(line, pos);
    std::optional<std::string> target = archive ? QuotedText(line, pos) : std::nullopt;
    if (!target) {
        return std::nullopt;
    }
    return UpdateInstall{std::move(*archive), std::move(*target)};
}

struct Token {
    std::string_view text;
    size_t end;  // position just past the token
};

// Every '-' or '/' anywhere starts a token that runs to the next blank, tab or the end.
std::vector<Token> Tokens(std::string_view line) {
    std::vector<Token> tokens;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '-' && line[i] != '/') {
            continue;
        }
        // A token starts after its sign, and signs inside a token start tokens too, so "/tmp/x"
        // yields "tmp/x" and "x"; quoted text is not skipped.
        size_t end = i + 1;
        while (end < line.size() && !IsBlank(line[end])) {
            ++end;
        }
        tokens.push_back({line.substr(i + 1, end - i - 1), end});
    }
    return tokens;
}

}  // namespace

std::string JoinArguments(int argc, const char* const* argv) {
    std::string line;
    // argv[0] is left out; an empty argument becomes "".
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!line.empty()) {
            line.push_back(' ');
        }
        // A switch is "-name" or "/name"; anything else (a path such as "/tmp/x") is quoted.
        const bool option = arg.size() > 1 && (arg.front() == '-' || arg.front() == '/') &&
                            arg.find_first_of(" \t\"/", 1) == std::string_view::npos;
        // For example "-h" stays as written, while "/tmp/x" (a second slash) and "-a b" (a blank)
        // are quoted.
        if (option) {
            line.append(arg);
            continue;
        }
        line.push_back('"');
        for (const char c : arg) {
            // A quote is doubled, so the argument a"b is written "a""b".
            line.append(c == '"' ? "\"\"" : std::string(1, c));
        }
        line.push_back('"');
    }
    return line;
}

std::vector<std::string> CommandLinePaths(std::string_view commandLine,
                                          std::string_view workingFolder) {
    struct Argument {
        std::string text;
        bool quoted = false;
    };
    std::vector<Argument> arguments;
    std::optional<Argument> current;
    bool inQuotes = false;
    for (size_t i = 0; i < commandLine.size(); ++i) {
        const char c = commandLine[i];
        if (!inQuotes && IsBlank(c)) {
            if (current) {
                arguments.push_back(std::move(*current));
                current.reset();
            }
            continue;
        }
        if (!current) {
            current.emplace();
        }
        if (c != '"') {
            current->text.push_back(c);
        } else if (inQuotes && i + 1 < commandLine.size() && commandLine[i + 1] == '"') {
            current->text.push_back('"');  // "" inside quotes
            ++i;
        } else {
            inQuotes = !inQuotes;
            current->quoted = true;
        }
    }
    if (current) {
        arguments.push_back(std::move(*current));
    }
    std::vector<std::string> paths;
    for (Argument& argument : arguments) {
        const std::string_view text = argument.text;
        // Unquoted "/tmp" counts as an option and is dropped while "/tmp/a" is a path; a lone "-"
        // or "/" is a path, and anything quoted is never an option.
        const bool option = !argument.quoted && text.size() > 1 &&
                            (text.front() == '-' ||
                             (text.front() == '/' && text.find('/', 1) == std::string_view::npos));
        if (text.empty() || option) {
            continue;
        }
        // An absolute path, or any path when no working folder is given, is kept as written.
        if (text.front() == '/' || workingFolder.empty()) {
            paths.push_back(std::move(argument.text));
        } else {
            paths.push_back(base::WithTrailingSlash(workingFolder) + argument.text);
        }
    }
    return paths;
}

std::string HandedPathsText(const std::vector<std::string>& paths) {
    std::string text;
    for (const std::string& path : paths) {
        // Paths holding the separator or a line break are skipped: {"/a", "b|c", "/d"} gives
        // "/a|/d|", and no paths give an empty text.
        if (path.find_first_of("|\r\n") == std::string::npos) {
            text.append(path).push_back('|');
        }
    }
    return text;
}

std::vector<std::string> SwitchTokens(std::string_view commandLine) {
    std::vector<std::string> tokens;
    for (const Token& token : Tokens(commandLine)) {
        tokens.emplace_back(token.text);
    }
    return tokens;
}

ParsedCommandLine ParseCommandLine(std::string_view commandLine) {
    ParsedCommandLine parsed;
    // True only when the whole line is "-h".
    parsed.hidden = commandLine.substr(0, 10) == "-h";
    for (const auto& [token, end] : Tokens(commandLine)) {
        const std::string upper = base::ToUpperAscii(token);
        if (upper == "H") {
            parsed.hidden = true;
            parsed.handled = true;
        } else if (token == "z") {
            parsed.handled = true;
            if (!parsed.update) {
                parsed.update = UpdateTexts(commandLine, end);
            }
        }
        for (const auto& [name, which] : kMaintenance) {
            if (upper == name) {
                // Every match is appended, repeats included.
                parsed.maintenance.push_back(which);
            }
        }
        for (const auto& [name, which] : kRegistration) {
            if (upper == name && !parsed.registration) {
                parsed.registration = which;
            }
        }
    }
    return parsed;
}

// An empty line is never forwarded; maintenance switches do not set handled, so on their own they
// do not stop forwarding.
bool ShouldForward(std::string_view commandLine, const ParsedCommandLine& parsed) {
    // A registration run is a job for this process, not a message for the running one.
    return !commandLine.empty() && !parsed.handled && !parsed.registration;
}

}  // namespace zv::host
