/*
 * Tells whether a process's command name in /proc/<pid>/comm equals the given name exactly. The
 * kernel truncates comm to 15 characters, so a longer name never matches.
 */
#include "platform/process_list.h"

#include <dirent.h>

#include <cctype>
#include <fstream>
#include <memory>
#include <string>

namespace zv::platform {
namespace {

struct DirCloser {
    void operator()(DIR* d) const { closedir(d); }
};

}  // namespace

bool IsProcessRunning(std::string_view name) {
    std::unique_ptr<DIR, DirCloser> proc(opendir("/proc"));
    if (!proc || name.empty()) {
        return false;
    }
    // A process that exits before its comm file is read fails getline and is skipped.
    while (dirent* entry = readdir(proc.get())) {
        // Only the numeric entries in /proc are processes.
        if (!std::isdigit(static_cast<unsigned char>(entry->d_name[0]))) {
            continue;
        }
        std::ifstream comm(std::string("/proc/") + entry->d_name + "/comm");
        std::string command;
        if (std::getline(comm, command) && command == name) {
            return true;
        }
    }
    return false;
}

}  // namespace zv::platform
