/*
 * Maps Samba usershare names and network paths to local folders by running the `net usershare
 * info` command. SharedFolder runs it synchronously and takes the folder from the "path=" line of
 * its output. LocalPathOfNetworkPath accepts only hosts that name this machine, resolves the share
 * through SharedFolder, and appends the rest of the path unless that rest contains a ".." step.
 */
#include "platform/shares.h"

#include "base/strings.h"
#include "platform/linux/glib_ptr.h"
#include "platform/system_info.h"

namespace zv::platform {

std::optional<std::string> SharedFolder(const std::string& shareName) {
    // Names with a slash, backslash or newline are refused, and so are names starting with '-',
    // which net would read as an option.
    if (shareName.empty() || shareName.find_first_of("/\\\n") != std::string::npos ||
        shareName.front() == '-') {
        return std::nullopt;
    }
    // The arguments are passed directly, with no shell in between; net is looked up in PATH.
    const gchar* argv[] = {"net", "usershare", "info", shareName.c_str(), nullptr};
    gchar* out = nullptr;
    gint status = 0;
    if (!g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr,
                      static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDERR_TO_DEV_NULL),
                      nullptr, nullptr, &out, nullptr, &status, nullptr)) {
        return std::nullopt;
    }
    GText output(out);
    // An exit code other than zero, or a death by signal, means there is no such share.
    if (!g_spawn_check_wait_status(status, nullptr)) {
        return std::nullopt;
    }
    // "[name]\npath=/folder\ncomment=...\n"
    const std::string text = output.get();
    // The leading newline makes the match start only at the beginning of a line, never inside the
    // "[name]" line.
    const size_t at = text.find("\npath=");
    if (at == std::string::npos) {
        return std::nullopt;
    }
    // 6 is the length of "\npath=".
    const size_t start = at + 6;
    const size_t end = text.find('\n', start);
    // Without a final newline, the length npos takes everything up to the end.
    std::string folder = text.substr(start, end == std::string::npos ? end : end - start);
    if (folder.empty()) {
        return std::nullopt;
    }
    return folder;
}

std::optional<std::string> LocalPathOfNetworkPath(const std::string& networkPath) {
    if (networkPath.rfind("//", 0) != 0) {
        return std::nullopt;
    }
    const size_t hostEnd = networkPath.find('/', 2);
    if (hostEnd == std::string::npos) {
        return std::nullopt;
    }
    const std::string host = networkPath.substr(2, hostEnd - 2);
    // Compared with the host name only when the host is not empty, so that an empty host never
    // matches an empty MachineHostName().
    if (host != "127.0.0.1" && !base::EqualsIgnoreCase(host, "localhost") &&
        (host.empty() || !base::EqualsIgnoreCase(host, MachineHostName()))) {
        return std::nullopt;
    }
    const size_t shareEnd = networkPath.find('/', hostEnd + 1);
    // The share is the text up to the next '/' or the end: "//localhost/docs/a/b.txt" gives share
    // "docs" and rest "/a/b.txt".
    const std::string share = networkPath.substr(
        hostEnd + 1, shareEnd == std::string::npos ? shareEnd : shareEnd - hostEnd - 1);
    std::optional<std::string> folder = SharedFolder(share);
    if (folder && shareEnd != std::string::npos) {
        const std::string rest = networkPath.substr(shareEnd);
        // Refuses a ".." step inside the rest or at its end.
        if (rest.find("/../") != std::string::npos ||
            (rest.size() >= 3 && rest.substr(rest.size() - 3) == "/..")) {
            return std::nullopt;  // stays inside the share
        }
        *folder += rest;
    }
    return folder;
}

}  // namespace zv::platform
