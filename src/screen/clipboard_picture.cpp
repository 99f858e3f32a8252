/*
 * Offers a picture on the clipboard in every writable image format the toolkit knows, and can keep
 * it available after this process ends. Offer takes the clipboard with Get and Lost as callbacks,
 * and Clear gives it back. HandOver either asks a running clipboard manager to store the data, or
 * saves the picture as PNG to a hand-over file and spawns this same executable with two
 * environment variables naming that file and a pipe descriptor. Serve is the server side: it loads
 * and deletes the file, offers the picture with quitWhenLost, writes one answer byte on the pipe,
 * and runs the main loop until another program takes the clipboard. The spawning side waits up to
 * ten seconds for a '1'.
 */
#include "screen/clipboard_picture.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// The process environment, copied into the server's environment below.
extern char** environ;

namespace zv::screen {
namespace {

// Where the picture waits for the server: the user's runtime folder, else the temporary one.
constexpr const char* kHandOverPrefix = "zvScreen-clip-";
// An unset or empty XDG_RUNTIME_DIR falls back to the toolkit's temporary folder; the trailing
// slash lets the prefix be appended directly.
std::string HandOverFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return std::string(runtime && *runtime ? runtime : g_get_tmp_dir()) + "/";
}

// Only a hand-over file of ours is read and removed, whatever the environment names.
bool IsHandOverFile(const std::string& path) {
    // The path must start with folder plus prefix, have no further slash after the prefix (so it
    // lies directly in that folder) and contain no "..". For example
    // "<folder>/zvScreen-clip-abc123" passes, while "<folder>/zvScreen-clip-x/y" fails.
    const std::string prefix = HandOverFolder() + kHandOverPrefix;
    return path.rfind(prefix, 0) == 0 && path.find('/', prefix.size()) == std::string::npos &&
           path.find("..") == std::string::npos;
}

GtkClipboard* Clipboard() {
    return gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
}

// Starts this program detached (own session, no standard streams) as the clipboard server of
// the picture in `file`; true once it reports that it owns the clipboard.
bool StartServer(const std::string& file) {
    // The parent reads ready[0]; both ends are close-on-exec, so only the duplicate made next
    // reaches the child.
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) {
        return false;
    }
    const int childEnd = dup(ready[1]);  // without close-on-exec: the server inherits it
    ::close(ready[1]);
    // Inherited entries starting with either serve variable name are dropped, so the child sees
    // exactly one value of each.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        if (entry.rfind(kServeFileVariable, 0) != 0 && entry.rfind(kServeReadyVariable, 0) != 0) {
            env.push_back(entry);
        }
    }
    env.push_back(std::string(kServeFileVariable) + "=" + file);
    env.push_back(std::string(kServeReadyVariable) + "=" + std::to_string(childEnd));
    // envp points into the strings held by env, so env must stay alive until posix_spawn returns;
    // the array is terminated by nullptr.
    std::vector<char*> envp;
    envp.reserve(env.size() + 1);
    for (std::string& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    char self[4096];
    // readlink writes no terminating NUL, so the returned length builds the string; one byte is
    // kept spare.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        ::close(ready[0]);
        ::close(childEnd);
        return false;
    }
    std::string program(self, static_cast<size_t>(length));
    char* argv[] = {program.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptors 0 to 2 are reopened on /dev/null: standard input read-only, output and error
    // write-only.
    for (int fd = 0; fd <= 2; ++fd) {
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY,
                                         0);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A new session detaches the server from the caller's session and terminal.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const int started =
        posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(childEnd);
    // The parent has already closed its copy of childEnd, so a server that exits without writing
    // makes read return 0 instead of blocking. Only exactly one byte '1' within 10000 ms counts as
    // success.
    bool owns = false;
    if (started == 0) {
        pollfd wait{ready[0], POLLIN, 0};
        char byte = 0;
        owns = poll(&wait, 1, 10000) == 1 && ::read(ready[0], &byte, 1) == 1 && byte == '1';
    }
    ::close(ready[0]);
    return owns;
}

}  // namespace

// Drops the reference Offer took on the picture.
ClipboardPicture::~ClipboardPicture() {
    if (picture_) {
        g_object_unref(picture_);
    }
}

// The new reference is taken before the old one is released. owned_ is set from whether
// set_with_data succeeded.
void ClipboardPicture::Offer(GdkPixbuf* picture, bool quitWhenLost) {
    GtkClipboard* clipboard = Clipboard();
    gtk_clipboard_clear(clipboard);
    if (picture_) {
        g_object_unref(picture_);
    }
    picture_ = GDK_PIXBUF(g_object_ref(picture));
    quitWhenLost_ = quitWhenLost;
    GtkTargetList* list = gtk_target_list_new(nullptr, 0);
    // TRUE limits the targets to formats the pixbuf can be saved in, because Get converts the
    // picture on request.
    gtk_target_list_add_image_targets(list, 0, TRUE);
    int count = 0;
    GtkTargetEntry* targets = gtk_target_table_new_from_list(list, &count);
    owned_ = gtk_clipboard_set_with_data(clipboard, targets, count, &ClipboardPicture::Get,
                                         &ClipboardPicture::Lost, this);
    gtk_target_table_free(targets, count);
    gtk_target_list_unref(list);
}

// Called for each paste request; converts the held picture into the requested target, and sets
// nothing when there is no picture.
void ClipboardPicture::Get(GtkClipboard*, GtkSelectionData* data, guint, gpointer self) {
    auto* me = static_cast<ClipboardPicture*>(self);
    if (me->picture_) {
        gtk_selection_data_set_pixbuf(data, me->picture_);
    }
}

// In server mode this ends gtk_main, so Serve returns 0.
void ClipboardPicture::Lost(GtkClipboard*, gpointer self) {
    auto* me = static_cast<ClipboardPicture*>(self);
    me->owned_ = false;
    if (me->quitWhenLost_) {
        gtk_main_quit();
    }
}

// Clears only while ours, so another program's clipboard is left alone.
void ClipboardPicture::Clear() {
    if (owned_) {
        gtk_clipboard_clear(Clipboard());
        owned_ = false;
    }
}

bool ClipboardPicture::HandOver() {
    if (!owned_ || !picture_) {
        return false;
    }
    GdkDisplay* display = gdk_display_get_default();
    if (gdk_display_supports_clipboard_persistence(display)) {
        // A clipboard manager runs: it copies every target now and keeps them.
        gtk_clipboard_set_can_store(Clipboard(), nullptr, 0);
        gtk_clipboard_store(Clipboard());
        return true;
    }
    // No manager: a detached copy of this program keeps serving the picture.
    std::string pattern = HandOverFolder() + kHandOverPrefix + "XXXXXX";
    // g_mkstemp creates the file and rewrites the XXXXXX in pattern, so pattern then holds the
    // real name. The descriptor is closed because gdk_pixbuf_save reopens the file by name.
    const int fd = g_mkstemp(pattern.data());
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    if (!gdk_pixbuf_save(picture_, pattern.c_str(), "png", nullptr, nullptr) ||
        !StartServer(pattern)) {
        ::unlink(pattern.c_str());
        return false;
    }
    owned_ = false;  // the server took the clipboard from us
    return true;
}

// A path outside the hand-over pattern is refused with exit code 1 before anything is read or
// deleted.
int ClipboardPicture::Serve(const char* file, int readyFd) {
    if (!IsHandOverFile(file)) {
        return 1;
    }
    GdkPixbuf* picture = gdk_pixbuf_new_from_file(file, nullptr);
    ::unlink(file);
    // The answer defaults to '0' and is written even when loading fails, so the waiting parent
    // stops waiting at once instead of timing out.
    char answer = '0';
    ClipboardPicture clipboard;
    if (picture) {
        clipboard.Offer(picture, true);
        g_object_unref(picture);
        // Round trip to the display server so the ownership request has been processed before
        // owned_ is reported.
        gdk_display_sync(gdk_display_get_default());
        answer = clipboard.owned_ ? '1' : '0';
    }
    if (readyFd >= 0) {
        if (::write(readyFd, &answer, 1) != 1) {
            std::perror("zvScreen");
        }
        ::close(readyFd);
    }
    if (answer != '1') {
        return 1;
    }
    gtk_main();
    return 0;
}

}  // namespace zv::screen
