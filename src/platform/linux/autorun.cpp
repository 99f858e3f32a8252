/*
 * Keeps start-at-login commands as desktop entry files in the user's autostart folder, read and
 * written as GLib key files. Every public call first turns the name into a path through EntryFile,
 * which refuses names that could leave the folder. Write creates the folder, then writes the type,
 * the name, the command with "%" doubled and an enabled flag in one atomic write. Read loads the
 * file, treats hidden or disabled entries as absent and undoes the doubling. Remove deletes the
 * file and counts an already missing one as removed.
 */
#include "platform/autorun.h"

#include <unistd.h>

#include <cerrno>

#include "base/debug_output.h"
#include "platform/file_system.h"
#include "platform/linux/glib_ptr.h"
#include "platform/paths.h"

namespace zv::platform::autorun {
namespace {

// Every key is read and written in the desktop entry group.
constexpr const char* kGroup = G_KEY_FILE_DESKTOP_GROUP;

std::string Folder() {
    return UserConfigDirectory() + "/autostart";
}

// The entry's file; nothing for a name that cannot be a file name.
std::optional<std::string> EntryFile(const std::string& name) {
    // A name such as "a/b", "." or ".." would point outside the folder or at the folder itself, so
    // it gets no file.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
        base::DebugOutput("autorun: unusable entry name \"" + name + "\"");
        return std::nullopt;
    }
    return Folder() + "/" + name + ".desktop";
}

// A desktop entry's Exec writes a literal "%" as "%%" (a single "%" starts a field code).
std::string EscapePercent(const std::string& command) {
    // Example: "run 50%" becomes "run 50%%".
    std::string out;
    for (const char c : command) {
        out.push_back(c);
        if (c == '%') {
            out.push_back('%');
        }
    }
    return out;
}

// Each "%%" pair collapses to one "%"; a lone "%" is kept: "a%%b%c" gives "a%b%c".
std::string UnescapePercent(const std::string& exec) {
    std::string out;
    for (size_t i = 0; i < exec.size(); ++i) {
        out.push_back(exec[i]);
        if (exec[i] == '%' && i + 1 < exec.size() && exec[i + 1] == '%') {
            ++i;
        }
    }
    return out;
}

// A boolean key of the entry, or the fallback when it is absent or not a boolean.
bool BooleanOr(GKeyFile* file, const char* key, bool fallback) {
    // A missing key or a value that is not a boolean sets the error, which GErrorPtr then frees.
    GError* rawError = nullptr;
    const gboolean value = g_key_file_get_boolean(file, kGroup, key, &rawError);
    GErrorPtr error(rawError);
    return error ? fallback : value != FALSE;
}

}  // namespace

std::optional<std::string> Read(const std::string& name) {
    const auto path = EntryFile(name);
    if (!path) {
        return std::nullopt;
    }
    GKeyFilePtr file(g_key_file_new());
    // A missing or unparsable file reads as no entry.
    if (!g_key_file_load_from_file(file.get(), path->c_str(), G_KEY_FILE_NONE, nullptr)) {
        return std::nullopt;
    }
    // An entry switched off by the desktop's start-up settings starts nothing.
    if (BooleanOr(file.get(), G_KEY_FILE_DESKTOP_KEY_HIDDEN, false) ||
        !BooleanOr(file.get(), "X-GNOME-Autostart-enabled", true)) {
        return std::nullopt;
    }
    // An entry without Exec has no command to report.
    GText exec(g_key_file_get_string(file.get(), kGroup, G_KEY_FILE_DESKTOP_KEY_EXEC, nullptr));
    if (!exec) {
        return std::nullopt;
    }
    return UnescapePercent(exec.get());
}

bool Write(const std::string& name, const std::string& command) {
    const auto path = EntryFile(name);
    // The folder must exist before the atomic write can place its temporary file there.
    if (!path || !CreateDirectoryTree(Folder())) {
        return false;
    }
    GKeyFilePtr file(g_key_file_new());
    g_key_file_set_string(file.get(), kGroup, G_KEY_FILE_DESKTOP_KEY_TYPE,
                          G_KEY_FILE_DESKTOP_TYPE_APPLICATION);
    g_key_file_set_string(file.get(), kGroup, G_KEY_FILE_DESKTOP_KEY_NAME, name.c_str());
    g_key_file_set_string(file.get(), kGroup, G_KEY_FILE_DESKTOP_KEY_EXEC,
                          EscapePercent(command).c_str());
    // Written as true so that Read's enabled check accepts the entry; Hidden is left out, and Read
    // takes its absence as false.
    g_key_file_set_boolean(file.get(), kGroup, "X-GNOME-Autostart-enabled", TRUE);
    gsize length = 0;
    // The returned length builds the string, so the bytes are not cut at a NUL.
    GText data(g_key_file_to_data(file.get(), &length, nullptr));
    if (!data || !WriteFileAtomically(*path, std::string(data.get(), length))) {
        base::DebugOutput("autorun: cannot write " + *path);
        return false;
    }
    return true;
}

bool Remove(const std::string& name) {
    const auto path = EntryFile(name);
    if (!path) {
        return false;
    }
    // errno is read only when unlink failed; ENOENT means the entry was already gone, which counts
    // as success.
    return unlink(path->c_str()) == 0 || errno == ENOENT;
}

}  // namespace zv::platform::autorun
