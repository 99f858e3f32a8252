/*
 * Registers and unregisters the module. It writes class-root registry entries for the class, its
 * ProgIDs, its type library and the file and folder menu handler keys. It also places on disk a
 * link to the module in the extension folder, action files for other file managers, an application
 * entry and the SVG icons. FilesToPlace builds the one list that both RegisterModule and
 * UnregisterModule walk, so the same paths are created and removed. Every step runs even after an
 * earlier one fails, and the result is true only when each one succeeded.
 */
#include "shellext/registration.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "base/debug_output.h"
#include "platform/registry.h"
#include "shellext/menu_builder.h"
#include "shellext/menu_icons.h"

namespace zv::shellext {
namespace {

namespace fs = std::filesystem;
using platform::RegistryRoot;
namespace registry = platform::registry;

constexpr const char* kClassName = "zv2rt Class";
constexpr const char* kProgId = "Zv2rtc.zv2rt.1";
constexpr const char* kIndependentProgId = "Zv2rtc.zv2rt";
constexpr const char* kTypeLibId = "{2C3FD7D8-3A6C-42D4-B3A7-F7CA65D401A2}";
constexpr const char* kTypeLibName = "zv2rtc 1.0 Type Library";
constexpr const char* kHandlerKeys[] = {"*\\ShellEx\\ContextMenuHandlers\\zv",
                                        "Folder\\ShellEx\\ContextMenuHandlers\\zv"};

// The menu caption without the Windows access-key marker.
constexpr const char* kActionCaption = "用'泽维'发送";

std::string ClassKey() {
    return std::string("CLSID\\") + kClassId;
}

bool SetText(const std::string& key, const std::string& name, const std::string& value) {
    return registry::SetValue(RegistryRoot::ClassesRoot, key, name, value);
}

bool WriteRegistry(const std::string& modulePath) {
    const std::string cls = ClassKey();
    // Each write runs before `&& ok` is tested, so a failure never skips the later writes; ok only
    // records it.
    bool ok = SetText(cls, "", kClassName);
    ok = SetText(cls + "\\ProgID", "", kProgId) && ok;
    ok = SetText(cls + "\\VersionIndependentProgID", "", kIndependentProgId) && ok;
    ok = SetText(cls + "\\InprocServer32", "", modulePath) && ok;
    ok = SetText(cls + "\\InprocServer32", "ThreadingModel", "Apartment") && ok;
    ok = registry::CreateKey(RegistryRoot::ClassesRoot, cls + "\\Programmable") && ok;
    ok = SetText(cls + "\\TypeLib", "", kTypeLibId) && ok;
    ok = SetText(cls + "\\Version", "", "1.0") && ok;
    ok = SetText(kProgId, "", kClassName) && ok;
    ok = SetText(std::string(kProgId) + "\\CLSID", "", kClassId) && ok;
    ok = SetText(kIndependentProgId, "", kClassName) && ok;
    ok = SetText(std::string(kIndependentProgId) + "\\CLSID", "", kClassId) && ok;
    ok = SetText(std::string(kIndependentProgId) + "\\CurVer", "", kProgId) && ok;
    ok = SetText(std::string("TypeLib\\") + kTypeLibId + "\\1.0", "", kTypeLibName) && ok;
    ok = SetText(std::string("TypeLib\\") + kTypeLibId + "\\1.0\\0\\linux", "", modulePath) && ok;
    for (const char* key : kHandlerKeys) {
        ok = SetText(key, "", kClassId) && ok;
    }
    return ok;
}

// Deletes a key tree; a key that is not there counts as deleted.
bool DeleteKey(const std::string& key) {
    // A failed DeleteKeyTree still counts as success when the key turns out to be absent, so
    // unregistering twice returns true.
    return registry::DeleteKeyTree(RegistryRoot::ClassesRoot, key) ||
           !registry::KeyExists(RegistryRoot::ClassesRoot, key);
}

bool RemoveRegistry() {
    bool ok = DeleteKey(ClassKey());
    ok = DeleteKey(kProgId) && ok;
    ok = DeleteKey(kIndependentProgId) && ok;
    ok = DeleteKey(std::string("TypeLib\\") + kTypeLibId) && ok;
    for (const char* key : kHandlerKeys) {
        ok = DeleteKey(key) && ok;
    }
    return ok;
}

std::string ProgramOf(const std::string& modulePath) {
    // For example, /opt/zv/zv2.so gives /opt/zv/zv.
    return fs::path(modulePath).parent_path() / "zv";
}

// Every Exec line here ends in %F, which the desktop entry format expands to the selected local
// files as separate arguments.
std::string DolphinServiceMenu(const std::string& exec) {
    return std::string("[Desktop Entry]\n") +
           "Type=Service\n"
           "X-KDE-ServiceTypes=KonqPopupMenu/Plugin\n"
           "MimeType=all/all;\n"
           "Actions=zvSend;\n"
           "X-KDE-Priority=TopLevel\n"
           "\n"
           "[Desktop Action zvSend]\n"
           "Name=" +
           kActionCaption +
           "\n"
           "Icon=" +
           std::string(kLogoIconName) +
           "\n"
           "Exec=" +
           exec + " %F\n";
}

std::string NemoAction(const std::string& exec) {
    return std::string("[Nemo Action]\n") + "Name=" + kActionCaption +
           "\n"
           "Comment=" +
           kActionCaption +
           "\n"
           "Exec=" +
           exec +
           " %F\n"
           "Icon-Name=" +
           kLogoIconName +
           "\n"
           "Selection=notnone\n"
           "Extensions=any;dir;\n"
           "Quote=double\n";
}

std::string CajaAction(const std::string& exec) {
    return std::string("[Desktop Entry]\n") +
           "Type=Action\n"
           "Name=" +
           kActionCaption +
           "\n"
           "Icon=" +
           kLogoIconName +
           "\n"
           "Profiles=zvSend;\n"
           "\n"
           "[X-Action-Profile zvSend]\n"
           "Name=" +
           kActionCaption +
           "\n"
           "Exec=" +
           exec +
           " %F\n"
           "MimeTypes=all/all;\n"
           "SelectionCount=>0\n";
}

std::string OpenWithEntry(const std::string& exec) {
    return std::string("[Desktop Entry]\n") +
           "Type=Application\n"
           "Name=泽维办公\n"
           "Comment=" +
           kActionCaption +
           "\n"
           "Exec=" +
           exec +
           " %F\n"
           "Icon=" +
           kLogoIconName +
           "\n"
           "Terminal=false\n"
           "MimeType=application/octet-stream;inode/directory;\n";
}

bool Place(const PlacedFile& file, const std::string& modulePath) {
    std::error_code error;
    // Errors from creating folders are not checked here; a missing folder shows up as the later
    // write or link failing.
    fs::create_directories(fs::path(file.path).parent_path(), error);
    if (file.linkToModule) {
        // Removing first lets re-registration replace an existing link, since create_symlink fails
        // when the path exists. Only the create_symlink error is judged, because it overwrites the
        // one from remove.
        fs::remove(file.path, error);
        fs::create_symlink(modulePath, file.path, error);
        return !error;
    }
    {
        // The stream closes at the end of this block, before chmod runs, and only the flush result
        // is checked.
        std::ofstream out(file.path, std::ios::binary | std::ios::trunc);
        out << file.content;
        if (!out.flush()) {
            return false;
        }
    }
    // Executable files get rwxr-xr-x and others get rw-r--r--, replacing whatever mode the write
    // left.
    return chmod(file.path.c_str(), file.executable ? 0755 : 0644) == 0;
}

}  // namespace

std::string QuoteExecArgument(const std::string& path) {
    std::string quoted = "\"";
    for (const char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    quoted += '"';
    // The key file format reads "\" as an escape of its own, so each is written twice.
    std::string escaped;
    for (const char c : quoted) {
        escaped += c;
        if (c == '\\') {
            escaped += '\\';
        }
    }
    return escaped;
}

std::vector<PlacedFile> FilesToPlace(const InstallPlaces& places, const std::string& modulePath) {
    const std::string exec = QuoteExecArgument(ProgramOf(modulePath));
    const std::string data = places.userDataDirectory + "/";
    // The fields are path, content, executable and linkToModule. The first entry is the link and
    // has no content, and only the service-menu file is marked executable.
    std::vector<PlacedFile> files = {
        {places.nautilusDirectory + "/zv2.so", "", false, true},
        {data + "kio/servicemenus/zv-send.desktop", DolphinServiceMenu(exec), true, false},
        {data + "nemo/actions/zv-send.nemo_action", NemoAction(exec), false, false},
        {data + "file-manager/actions/zv-send.desktop", CajaAction(exec), false, false},
        {data + "applications/zv.desktop", OpenWithEntry(exec), false, false},
    };
    for (const MenuIconFile& icon : MenuIconFiles()) {
        // There is one file per MenuIconFiles entry, named after its icon name, so the icon names
        // used in the action files resolve through the user's hicolor theme.
        files.push_back({data + "icons/hicolor/scalable/apps/" + icon.name + ".svg",
                         std::string(icon.svg), false, false});
    }
    return files;
}

bool RegisterModule(const InstallPlaces& places, const std::string& modulePath) {
    bool ok = WriteRegistry(modulePath);
    if (!ok) {
        base::DebugOutput("zv2: the class entries cannot be written");
    }
    for (const PlacedFile& file : FilesToPlace(places, modulePath)) {
        // Without Nautilus (no extension folder) there is nobody to load the module.
        std::error_code error;
        // Only the link is skipped when the extension folder is missing; every other file is still
        // placed.
        if (file.linkToModule && !fs::is_directory(places.nautilusDirectory, error)) {
            continue;
        }
        if (!Place(file, modulePath)) {
            base::DebugOutput("zv2: cannot place " + file.path);
            ok = false;
        }
    }
    return ok;
}

bool UnregisterModule(const InstallPlaces& places, const std::string& modulePath) {
    bool ok = RemoveRegistry();
    // This walks the same list as registration, including the link even where it was never placed;
    // a file that is absent counts as removed.
    for (const PlacedFile& file : FilesToPlace(places, modulePath)) {
        std::error_code error;
        fs::remove(file.path, error);
        // symlink_status looks at the link itself, so a dangling link left behind still counts as
        // not removed; any type except not_found is a failure.
        if (error || fs::symlink_status(file.path, error).type() != fs::file_type::not_found) {
            base::DebugOutput("zv2: cannot remove " + file.path);
            ok = false;
        }
    }
    return ok;
}

}  // namespace zv::shellext
