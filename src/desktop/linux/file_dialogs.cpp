/*
 * Shows GTK native file choosers for opening files, picking a folder and saving a file. Each
 * request first starts GTK if it can. It then builds a chooser that opens in the home folder, adds
 * the caller's filters and runs it modally. Run owns the chooser, frees it when done and turns the
 * selection into paths, returning none on cancel.
 */
#include "desktop/file_dialogs.h"

#include <gtk/gtk.h>

#include <memory>

namespace zv::desktop {
namespace {

struct UnrefDeleter {
    void operator()(void* o) const { g_object_unref(o); }
};

void AddFilters(GtkFileChooser* chooser, const std::vector<platform::FileFilter>& filters) {
    for (const platform::FileFilter& f : filters) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, f.name.c_str());
        for (const std::string& pattern : f.patterns) {
            gtk_file_filter_add_pattern(filter, pattern.c_str());
        }
        gtk_file_chooser_add_filter(chooser, filter);  // the chooser takes the reference
    }
}

std::string TakeText(gchar* text) {
    // Takes ownership of a GLib string: it is copied and then freed, and null gives an empty
    // string.
    std::string out = text != nullptr ? text : "";
    g_free(text);
    return out;
}

// A native chooser opening in the home folder rather than in the list of recent files, where a
// typed folder cannot be chosen.
GtkFileChooserNative* NewChooser(const char* title, GtkFileChooserAction action) {
    GtkFileChooserNative* native =
        gtk_file_chooser_native_new(title, nullptr, action, nullptr, nullptr);
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(native), g_get_home_dir());
    return native;
}

// Runs a native chooser modally; the chosen paths, none when cancelled.
std::vector<std::string> Run(GtkFileChooserNative* native) {
    // The chooser is released on every return path, whether the dialog was cancelled or accepted.
    std::unique_ptr<GtkFileChooserNative, UnrefDeleter> owner(native);
    std::vector<std::string> chosen;
    if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(native)) != GTK_RESPONSE_ACCEPT) {
        return chosen;
    }
    GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(native));
    for (GSList* it = files; it != nullptr; it = it->next) {
        // Each name is freed by TakeText, so only the list cells are left for g_slist_free.
        chosen.push_back(TakeText(static_cast<gchar*>(it->data)));
    }
    g_slist_free(files);
    return chosen;
}

class GtkFileDialogs final : public platform::FileDialogService {
public:
    std::vector<std::string> OpenFiles(const std::vector<platform::FileFilter>& filters,
                                       bool multiple) override {
        // Without a usable display GTK cannot start and no chooser is shown; the caller gets an
        // empty list.
        if (!gtk_init_check(nullptr, nullptr)) {
            return {};
        }
        GtkFileChooserNative* native = NewChooser(nullptr, GTK_FILE_CHOOSER_ACTION_OPEN);
        gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(native), multiple);
        AddFilters(GTK_FILE_CHOOSER(native), filters);
        return Run(native);
    }
    std::string PickFolder(const std::string& title) override {
        if (!gtk_init_check(nullptr, nullptr)) {
            return {};
        }
        GtkFileChooserNative* native =
            NewChooser(title.c_str(), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER);
        const std::vector<std::string> chosen = Run(native);
        // Folder mode allows a single selection, so the first path is the answer; cancel gives an
        // empty string.
        return chosen.empty() ? "" : chosen.front();
    }
    std::string SaveFile(const std::string& name,
                         const std::vector<platform::FileFilter>& filters) override {
        if (!gtk_init_check(nullptr, nullptr)) {
            return {};
        }
        GtkFileChooserNative* native = NewChooser(nullptr, GTK_FILE_CHOOSER_ACTION_SAVE);
        // GTK asks before an existing file is replaced.
        gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(native), TRUE);
        // An empty name leaves the name field as the chooser sets it.
        if (!name.empty()) {
            gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(native), name.c_str());
        }
        AddFilters(GTK_FILE_CHOOSER(native), filters);
        const std::vector<std::string> chosen = Run(native);
        return chosen.empty() ? "" : chosen.front();
    }
};

}  // namespace

// One instance serves all callers.
platform::FileDialogService& GtkFileDialogService() {
    static GtkFileDialogs instance;
    return instance;
}

}  // namespace zv::desktop
