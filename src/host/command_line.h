#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv::host {

/// The program's command line as one text, as the rest of the program and a running instance
/// see it: the arguments joined by blanks, each argument that is not an option ("-x") quoted
/// with double quotes, so that paths stay whole and the update step finds its two quoted texts.
std::string JoinArguments(int argc, const char* const* argv);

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
