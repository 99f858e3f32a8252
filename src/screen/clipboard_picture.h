#pragma once

#include <gtk/gtk.h>

namespace zv::screen {

/// The picture this process offers on the clipboard, in every image format the toolkit knows.
class ClipboardPicture {
public:
    ClipboardPicture() = default;
    ~ClipboardPicture();
    ClipboardPicture(const ClipboardPicture&) = delete;
    ClipboardPicture& operator=(const ClipboardPicture&) = delete;

    /// Takes the clipboard (emptied first) and offers the picture on it. With quitWhenLost the
    /// main loop ends once another program takes the clipboard.
    void Offer(GdkPixbuf* picture, bool quitWhenLost);
    /// Empties the clipboard when it is still ours.
    void Clear();
    /// Makes the picture outlive this process: a clipboard manager that keeps clipboards takes a
    /// copy where one runs; otherwise a detached copy of this program keeps serving it until
    /// another program takes the clipboard (waited for until it owns it). False when neither
    /// worked.
    bool HandOver();

    /// The program as a detached clipboard server: serves the picture in `file` (then removed)
    /// and tells `readyFd` once it owns the clipboard. Returns the exit code.
    static int Serve(const char* file, int readyFd);

private:
    static void Get(GtkClipboard*, GtkSelectionData* data, guint, gpointer self);
    static void Lost(GtkClipboard*, gpointer self);

    GdkPixbuf* picture_ = nullptr;
    bool quitWhenLost_ = false;
    bool owned_ = false;
};

/// Names of the environment values that start the program as a clipboard server.
inline constexpr const char* kServeFileVariable = "ZV_SCREEN_SERVE";
inline constexpr const char* kServeReadyVariable = "ZV_SCREEN_READY_FD";

}  // namespace zv::screen
