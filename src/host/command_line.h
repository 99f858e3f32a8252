#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv::host {

/// The program's command line as one text, as the rest of the program sees it: the arguments
/// joined by blanks, each argument that is not an option ("-x") quoted with double quotes (a
/// double quote inside one written twice), so that paths stay whole and the update step finds
/// its two quoted texts.
std::string JoinArguments(int argc, const char* const* argv);

/// The paths a command line names, in order: its arguments split at blanks and tabs outside
/// double quotes (a quote pair groups, "" inside quotes is one quote, an unterminated quote runs
/// to the end), without options (an unquoted argument starting with "-", or with "/" and
/// holding no other "/") and without empty arguments. A relative path is taken relative to
/// workingFolder.
std::vector<std::string> CommandLinePaths(std::string_view commandLine,
                                          std::string_view workingFolder);

/// The text a running copy's page gets for paths: each path followed by "|", the form the
/// file-manager extension hands over. Paths that cannot travel in it (holding "|", CR or LF)
/// are left out.
std::string HandedPathsText(const std::vector<std::string>& paths);

/// The switch tokens of a command line: every '-' or '/' anywhere starts one, running to the
/// next blank, tab or the end.
std::vector<std::string> SwitchTokens(std::string_view commandLine);

/// The maintenance switches that do one job and end the program.
enum class MaintenanceSwitch {
    RightMenu,
    Office6,
    Office7,
    Office7n,
    OfficeOcx,
    Autorun,
    SetAutorun,
    NoAutorun
};

/// The class registration switches, handled after the program's own switches.
enum class RegistrationSwitch { RegServer, UnregServer, RegServerPerUser, UnregServerPerUser };

/// The update-install step's two texts.
struct UpdateInstall {
    std::string archive;
    std::string target;
};

/// What the command line asks for, in the order the program acts on it.
struct ParsedCommandLine {
    bool hidden = false;   ///< exactly "-h", or an "h" token anywhere
    bool handled = false;  ///< an "h" or "z" token: the line is not forwarded
    /// The "z" token's two quoted texts, when both exist: install, and do not start the program.
    std::optional<UpdateInstall> update;
    std::vector<MaintenanceSwitch> maintenance;      ///< in order of appearance
    std::optional<RegistrationSwitch> registration;  ///< the first registration switch
};

/// Parses a command line (tokens compared without regard to case; "z" in lower case only).
ParsedCommandLine ParseCommandLine(std::string_view commandLine);

/// True when a running instance should receive this command line.
bool ShouldForward(std::string_view commandLine, const ParsedCommandLine& parsed);

}  // namespace zv::host
