// zvScreen: freezes the screen, lets the user select and annotate a part of it, and leaves the
// result on the clipboard or in a file.
#include <gtk/gtk.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "desktop/screen_capture.h"
#include "screen/capture_window.h"
#include "screen/clipboard_picture.h"
#include "screen/logic/single_instance.h"

namespace {

std::string ProgramDirectory() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) {
        return ".";
    }
    std::string dir(path, static_cast<size_t>(n));
    return dir.substr(0, dir.rfind('/') + 1);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace zv::screen;
    if (const char* file = std::getenv(kServeFileVariable)) {
        // Started by a finished copy of the tool to keep its picture on the clipboard.
        const char* ready = std::getenv(kServeReadyVariable);
        const int readyFd = ready ? std::atoi(ready) : -1;
        if (!gtk_init_check(nullptr, nullptr)) {
            return 1;
        }
        return ClipboardPicture::Serve(file, readyFd);
    }
    // One copy at a time: a second start ends at once, before it touches the screen.
    SingleInstance instance(SingleInstance::DefaultPath());
    if (!instance.held()) {
        return 0;
    }
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "zvScreen: no display\n");
        return 1;
    }
    GdkPixbuf* frozen = zv::desktop::CaptureScreen();
    if (!frozen) {
        std::fprintf(stderr, "zvScreen: the screen could not be captured\n");
        return 1;
    }
    // Any non-empty argument (the main program passes "-o") suppresses the start-up notice.
    const bool notice = argc < 2 || argv[1][0] == '\0';
    {
        CaptureWindow window(frozen, notice, ProgramDirectory());
        g_object_unref(frozen);
        window.Run();
    }
    return 0;
}
