/*
 * Finds the program's own path and the user's folders on Linux from the environment, /proc and the
 * XDG user-dirs file, falling back to fixed names under home. Every folder result ends with a
 * slash except UserConfigDirectory, which has trailing slashes trimmed so that callers append
 * "/name". The user folders reread user-dirs.dirs under the config folder on each call.
 * RuntimeDirectory creates a private folder under /tmp when XDG_RUNTIME_DIR cannot be used.
 */
#include "platform/paths.h"

#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string_view>

#include "base/strings.h"

namespace zv::platform {
namespace {

// An unset variable and an empty one both give the fallback.
std::string EnvOr(const char* name, std::string_view fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::string(value) : std::string(fallback);
}

// GLib caches the XDG user dirs for the process; read them fresh so that a changed HOME or
// XDG_CONFIG_HOME (tests) is honoured.
std::string UserDirFromFile(const char* key) {
    // A missing or unreadable file yields ""; the contents read are freed with g_free before
    // returning.
    std::string file = UserConfigDirectory() + "/user-dirs.dirs";
    gchar* contents = nullptr;
    if (!g_file_get_contents(file.c_str(), &contents, nullptr, nullptr)) {
        return {};
    }
    std::string result;
    const std::string prefix = std::string(key) + "=";
    // Lines are scanned to the end, so the last line for the key wins.
    for (const std::string& raw : base::Split(contents, '\n')) {
        std::string_view line = base::Trim(raw);
        if (line.substr(0, prefix.size()) != prefix) {
            continue;
        }
        std::string_view value = line.substr(prefix.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        // For "$HOME/Downloads", substr(6) skips "$HOME/" and the result is the home folder (with
        // its slash) plus "Downloads"; a bare "$HOME" gives home itself. Relative values are
        // ignored.
        if (value.substr(0, 5) == "$HOME") {
            result = HomeDirectory() + std::string(value.substr(value.size() > 5 ? 6 : 5));
        } else if (!value.empty() && value.front() == '/') {
            result = std::string(value);
        }
    }
    g_free(contents);
    return result;
}

std::string UserDir(const char* key, std::string_view fallbackName) {
    std::string dir = UserDirFromFile(key);
    // A folder equal to home, with or without a trailing slash, counts as unset, so "$HOME" for
    // downloads becomes home + "Downloads".
    if (dir.empty() || dir == HomeDirectory() || dir + "/" == HomeDirectory()) {
        dir = HomeDirectory() + std::string(fallbackName);
    }
    return base::WithTrailingSlash(dir);
}

}  // namespace

std::string ProgramPath() {
    char buf[PATH_MAX];
    // readlink does not add a terminator, so the returned length bounds the string; a failure
    // gives "".
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

std::string ProgramDirectory() {
    const std::string path = ProgramPath();
    const size_t slash = path.rfind('/');
    // The slash is kept: "/opt/zv/bin/zv" gives "/opt/zv/bin/"; a path with no slash gives "./".
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string HomeDirectory() {
    // g_get_home_dir is used only when HOME is unset or empty.
    return base::WithTrailingSlash(EnvOr("HOME", g_get_home_dir()));
}

std::string UserConfigDirectory() {
    std::string dir = EnvOr("XDG_CONFIG_HOME", "");
    // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory rules require.
    if (dir.empty() || dir.front() != '/') {
        dir = HomeDirectory() + ".config";
    }
    // Trailing slashes are removed, but a lone "/" is kept.
    while (dir.size() > 1 && dir.back() == '/') {
        dir.pop_back();
    }
    return dir;
}

std::string UserDownloadDirectory() {
    return UserDir("XDG_DOWNLOAD_DIR", "Downloads");
}
std::string UserDesktopDirectory() {
    return UserDir("XDG_DESKTOP_DIR", "Desktop");
}
std::string UserDocumentsDirectory() {
    return UserDir("XDG_DOCUMENTS_DIR", "Documents");
}

std::string TempDirectory() {
    return base::WithTrailingSlash(EnvOr("TMPDIR", "/tmp"));
}

std::string RuntimeDirectory() {
    std::string dir = EnvOr("XDG_RUNTIME_DIR", "");
    struct stat st {};
    // The variable's folder is used only if it exists, is a folder and is writable.
    if (!dir.empty() && stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
        access(dir.c_str(), W_OK) == 0) {
        return base::WithTrailingSlash(dir);
    }
    // A private folder of the user's own; refuse one that someone else owns or others can enter.
    dir = "/tmp/zv-" + std::to_string(getuid());
    // A failed mkdir, for example because the folder already exists, is ignored; the lstat check
    // below decides.
    mkdir(dir.c_str(), 0700);
    // lstat does not follow links, so a symlink placed at this name fails the folder test and the
    // temp folder is used instead.
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) {
        return TempDirectory();
    }
    // Removes any group or other permission bits from a folder that already existed.
    if ((st.st_mode & 077) != 0) {
        chmod(dir.c_str(), 0700);
    }
    return dir + "/";
}

}  // namespace zv::platform
