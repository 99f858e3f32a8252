/*
 * Answers questions about the machine from uname(): whether the system is 64-bit and what its host
 * name is.
 */
#include "platform/system_info.h"

#include <sys/utsname.h>

#include <string_view>

namespace zv::platform {

bool Is64BitSystem() {
    utsname name{};
    if (uname(&name) != 0) {
        // If uname fails, the pointer size of this build is used instead.
        return sizeof(void*) == 8;
    }
    const std::string_view machine = name.machine;
    // Machine names such as "x86_64" or "aarch64" contain "64"; "s390x" does not, so it is listed
    // on its own.
    return machine.find("64") != std::string_view::npos || machine == "s390x";
}

std::string MachineHostName() {
    utsname name{};
    if (uname(&name) != 0) {
        // An empty name means uname failed.
        return {};
    }
    return name.nodename;
}

}  // namespace zv::platform
