/*
 * Serves clipboard and screen pictures to the platform layer through GTK. Clipboard file lists are
 * read as URI text and turned into local paths, while clipboard images and screen captures are
 * written out as BMP files. The clipboard calls wait for the clipboard owner's answer before they
 * return. One static instance is handed to every caller.
 */
#include "desktop/desktop_pictures.h"

#include <gtk/gtk.h>

#include <sstream>

#include "desktop/screen_capture.h"

namespace zv::desktop {
namespace {

// Pictures are written without transparency, 24 bits per pixel.
bool SaveBmp(GdkPixbuf* picture, const std::string& path) {
    // Takes ownership of the picture, which is released after saving, so callers pass a fresh
    // reference and must not use it afterwards; a null picture (nothing captured) fails.
    if (!picture) {
        return false;
    }
    const bool saved = gdk_pixbuf_save(picture, path.c_str(), "bmp", nullptr, nullptr);
    g_object_unref(picture);
    return saved;
}

std::vector<std::string> FilesOfUris(const std::string& lines) {
    std::vector<std::string> files;
    std::istringstream in(lines);
    for (std::string line; std::getline(in, line);) {
        // URI lists end their lines with CR LF; the CR is dropped so that it does not end up in
        // the path.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.rfind("file:", 0) != 0) {
            continue;  // "copy"/"cut" and other schemes
        }
        // A URI that cannot be turned into a local file name yields null and is skipped.
        if (gchar* path = g_filename_from_uri(line.c_str(), nullptr, nullptr)) {
            files.emplace_back(path);
            g_free(path);
        }
    }
    return files;
}

class GtkPictures final : public platform::DesktopPictures {
public:
    std::vector<std::string> ClipboardFiles() override {
        GtkClipboard* clipboard = Clipboard();
        if (!clipboard) {
            return {};
        }
        // File managers offer their own list first, then the standard one.
        for (const char* target : {"x-special/gnome-copied-files", "text/uri-list"}) {
            GtkSelectionData* data =
                gtk_clipboard_wait_for_contents(clipboard, gdk_atom_intern(target, FALSE));
            if (!data) {
                continue;
            }
            int length = 0;
            const guchar* bytes = gtk_selection_data_get_data_with_length(data, &length);
            // A negative length (no data) gives an empty text.
            std::string text(reinterpret_cast<const char*>(bytes), length > 0 ? length : 0);
            gtk_selection_data_free(data);
            std::vector<std::string> files = FilesOfUris(text);
            // The first target that yields at least one file wins; an empty list falls through to
            // the next target.
            if (!files.empty()) {
                return files;
            }
        }
        return {};
    }
    bool ClipboardHasPicture() override {
        GtkClipboard* clipboard = Clipboard();
        return clipboard && gtk_clipboard_wait_is_image_available(clipboard);
    }
    bool SaveClipboardPicture(const std::string& path) override {
        GtkClipboard* clipboard = Clipboard();
        return clipboard && SaveBmp(gtk_clipboard_wait_for_image(clipboard), path);
    }
    bool SaveScreenPicture(const std::string& path) override {
        return gdk_display_get_default() && SaveBmp(CaptureScreen(), path);
    }

private:
    static GtkClipboard* Clipboard() {
        GdkDisplay* display = gdk_display_get_default();
        return display ? gtk_clipboard_get_for_display(display, GDK_SELECTION_CLIPBOARD) : nullptr;
    }
};

}  // namespace

platform::DesktopPictures& GtkDesktopPictures() {
    static GtkPictures instance;
    return instance;
}

}  // namespace zv::desktop
