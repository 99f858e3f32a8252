// The module's entry points for registration and what it knows about where it lies. This is
// the one place of the module that reads the environment.

#include "shellext/module_entry.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "platform/paths.h"

namespace zv::shellext {

constexpr int32_t kSuccess = 0;
constexpr int32_t kFailure = static_cast<int32_t>(0x80004005u);  // the generic failure code

MenuContext LoadedModuleContext() {
    MenuContext context;
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&LoadedModuleContext), &info) == 0 ||
        info.dli_fname == nullptr) {
        return context;
    }
    // Nautilus loads the module through a link in its extension folder; the program lies
    // beside the real file.
    std::error_code error;
    const std::filesystem::path real = std::filesystem::canonical(info.dli_fname, error);
    const std::filesystem::path path = error ? std::filesystem::path(info.dli_fname) : real;
    context.modulePath = path.string();
    context.moduleDirectory = path.parent_path().string() + "/";
    return context;
}

InstallPlaces InstallPlacesFromEnvironment() {
    InstallPlaces places;
    const char* data = getenv("XDG_DATA_HOME");
    places.userDataDirectory = data != nullptr && data[0] == '/'
                                   ? std::string(data)
                                   : platform::HomeDirectory() + ".local/share";
    const char* nautilus = getenv("ZV_NAUTILUS_EXTENSION_DIR");
    places.nautilusDirectory =
        nautilus != nullptr && nautilus[0] != '\0' ? nautilus : ZV_NAUTILUS_EXTENSION_DIR;
    return places;
}

}  // namespace zv::shellext

extern "C" {

/// Writes the class entries and places the module and action files.
__attribute__((visibility("default"))) long DllRegisterServer() {
    try {
        return zv::shellext::RegisterModule(zv::shellext::InstallPlacesFromEnvironment(),
                                            zv::shellext::LoadedModuleContext().modulePath)
                   ? zv::shellext::kSuccess
                   : zv::shellext::kFailure;
    } catch (...) {
        return zv::shellext::kFailure;
    }
}

/// Removes the class entries and every placed file.
__attribute__((visibility("default"))) long DllUnregisterServer() {
    try {
        return zv::shellext::UnregisterModule(zv::shellext::InstallPlacesFromEnvironment(),
                                              zv::shellext::LoadedModuleContext().modulePath)
                   ? zv::shellext::kSuccess
                   : zv::shellext::kFailure;
    } catch (...) {
        return zv::shellext::kFailure;
    }
}

/// Never unloads (S_FALSE): a resend thread started after starting the program may still run
/// the module's code, and no loader of the module unloads it anyway.
__attribute__((visibility("default"))) long DllCanUnloadNow() {
    return 1;
}

}  // extern "C"
