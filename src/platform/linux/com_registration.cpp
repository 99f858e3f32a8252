#include "platform/com_registration.h"

#include <dlfcn.h>

#include <cstdint>
#include <memory>

#include "base/debug_output.h"
#include "platform/file_system.h"

namespace zv::platform {
namespace {

struct LibraryCloser {
    void operator()(void* handle) const { dlclose(handle); }
};

// The registration entry points of a component library.
using RegistrationEntry = long (*)();

}  // namespace

bool RegisterComLibrary(const std::string& path, bool unregister) {
    const char* entryName = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    // Only regular files: loading a FIFO or a device could block or worse.
    if (!IsRegularFile(path)) {
        base::DebugOutput("RegisterComLibrary: no such library " + path);
        return false;
    }
    // A name without "/" would make the loader search its library path instead.
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    dlerror();
    std::unique_ptr<void, LibraryCloser> library(dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL));
    if (!library) {
        const char* why = dlerror();
        base::DebugOutput("RegisterComLibrary: cannot load " + path + ": " +
                          (why != nullptr ? why : ""));
        return false;
    }
    auto entry = reinterpret_cast<RegistrationEntry>(dlsym(library.get(), entryName));
    if (entry == nullptr) {
        base::DebugOutput("RegisterComLibrary: " + path + " has no " + entryName);
        return false;
    }
    // The result is an HRESULT: only its low 32 bits count, negative means failure. Reading it
    // this way gives the same answer whether the library returns a 32-bit or a 64-bit long.
    const auto result = static_cast<int32_t>(static_cast<uint32_t>(entry()));
    if (result < 0) {
        base::DebugOutput("RegisterComLibrary: " + std::string(entryName) + " of " + path +
                          " failed with " + std::to_string(result));
        return false;
    }
    return true;
}

}  // namespace zv::platform
