/*
 * Opens files, folders and addresses on the Linux desktop. A folder is first handed to the
 * freedesktop FileManager1 service over the session D-Bus. Anything else, or a folder the service
 * did not take, goes to GIO's default handler for its URI. DesktopShell is the default
 * ShellService reached through ServiceSeam.
 */
#include "platform/shell.h"

#include "base/debug_output.h"
#include "platform/linux/glib_ptr.h"

namespace zv::platform {
namespace {

constexpr const char* kFileManagerName = "org.freedesktop.FileManager1";
constexpr const char* kFileManagerPath = "/org/freedesktop/FileManager1";

// An absolute path as a file:// address; other texts (addresses) unchanged.
std::string ToUri(const std::string& pathOrAddress) {
    // Relative paths and addresses such as "https:" links pass through unchanged.
    if (pathOrAddress.empty() || pathOrAddress.front() != '/') {
        return pathOrAddress;
    }
    GText uri(g_filename_to_uri(pathOrAddress.c_str(), nullptr, nullptr));
    // If the conversion fails, the original text is used as it is.
    return uri ? std::string(uri.get()) : pathOrAddress;
}

// Calls one method of the file manager's interface with a list of addresses; false when no
// file manager answers.
bool CallFileManager(const char* method, const std::string& uri) {
    GErrorPtr error;
    GError* raw = nullptr;
    GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
    // error takes each GError in turn, so the message written after a failed call belongs to that
    // call.
    error.reset(raw);
    if (!bus) {
        return false;
    }
    const gchar* uris[] = {uri.c_str(), nullptr};
    raw = nullptr;
    // "(^ass)" packs the NULL-terminated list of URIs and an empty startup id; the call waits at
    // most 5000 ms.
    GVariantPtr reply(g_dbus_connection_call_sync(
        bus.get(), kFileManagerName, kFileManagerPath, kFileManagerName, method,
        g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &raw));
    error.reset(raw);
    if (!reply) {
        base::DebugOutput(std::string("FileManager1.") + method + ": " + ErrorText(error));
    }
    return reply != nullptr;
}

bool LaunchDefault(const std::string& uri) {
    GError* raw = nullptr;
    const bool ok = g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &raw);
    GErrorPtr error(raw);
    if (!ok) {
        base::DebugOutput("open " + uri + ": " + ErrorText(error));
    }
    return ok;
}

class DesktopShell final : public ShellService {
public:
    bool Open(const std::string& pathOrAddress) override {
        const std::string uri = ToUri(pathOrAddress);
        // The folder test uses the original text, so an address is never treated as a folder.
        if (g_file_test(pathOrAddress.c_str(), G_FILE_TEST_IS_DIR) &&
            CallFileManager("ShowFolders", uri)) {
            return true;
        }
        return LaunchDefault(uri);
    }
    bool ShowInFolder(const std::string& path) override {
        if (CallFileManager("ShowItems", ToUri(path))) {
            return true;
        }
        // Fallback: opens the parent folder, for example "/home/u" for "/home/u/a.txt", without
        // selecting the file.
        GText folder(g_path_get_dirname(path.c_str()));
        return LaunchDefault(ToUri(folder.get()));
    }
};

}  // namespace

template <>
ShellService& ServiceSeam<ShellService>::DefaultInstance() {
    // The static is created on first use and lives until the program exits.
    static DesktopShell instance;
    return instance;
}

}  // namespace zv::platform
