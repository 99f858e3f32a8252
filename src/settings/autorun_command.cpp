/*
 * Builds the login start command from the program path, wrapping the path in double quotes when it
 * contains a space, tab or quote.
 */
#include "settings/autorun_command.h"

namespace zv::settings {

std::string AutorunCommand(const CFtsOption& options) {
    const std::string& path = options.programPath;
    const bool quote = path.find_first_of(" \t\"") != std::string::npos;
    return (quote ? "\"" + path + "\"" : path) + " -h";
}

}  // namespace zv::settings
