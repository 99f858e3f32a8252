/*
 * Shows a modal message box with GTK and maps the pressed button to the platform's answer codes.
 * When the environment names neither an X11 nor a Wayland display, or GTK cannot start, the text
 * goes to standard error through the platform helper instead.
 */
#include "desktop/message_box.h"

#include <gtk/gtk.h>

#include <cstdlib>
#include <string>

namespace zv::desktop {
namespace {

using platform::kIdCancel;
using platform::kIdNo;
using platform::kIdOk;
using platform::kIdYes;
using platform::MessageButtons;

// A GTK dialog when a display is there; otherwise the platform's text on standard error and the
// default answer, so that a program without a desktop never waits for a person.
class GtkMessageBox final : public platform::MessageBoxService {
public:
    int Show(std::string_view text, std::string_view caption, MessageButtons buttons) override {
        if (!HasDisplay()) {
            return platform::ShowMessageOnStandardError(text, caption, buttons);
        }
        GtkButtonsType type = GTK_BUTTONS_OK;
        switch (buttons) {
            case MessageButtons::Ok:
                type = GTK_BUTTONS_OK;
                break;
            case MessageButtons::OkCancel:
                type = GTK_BUTTONS_OK_CANCEL;
                break;
            case MessageButtons::YesNo:
            // GTK has no stock Yes/No/Cancel set, so Yes and No come from the stock set and Cancel
            // is added below.
            case MessageButtons::YesNoCancel:
                type = GTK_BUTTONS_YES_NO;
                break;
        }
        const std::string body(text);
        GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO,
                                                   type, "%s", body.c_str());
        if (buttons == MessageButtons::YesNoCancel) {
            gtk_dialog_add_button(GTK_DIALOG(dialog), "_Cancel", GTK_RESPONSE_CANCEL);
        }
        const std::string title(caption);
        gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
        // The dialog has no parent window, so it is kept above other windows.
        gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
        const int response = gtk_dialog_run(GTK_DIALOG(dialog));
        gtk_widget_destroy(dialog);
        switch (response) {
            case GTK_RESPONSE_OK:
                return kIdOk;
            case GTK_RESPONSE_YES:
                return kIdYes;
            case GTK_RESPONSE_NO:
                return kIdNo;
            // Any other response, such as Cancel or closing the window, counts as No for a Yes/No
            // box and as Cancel for every other kind, including an Ok box.
            default:
                return buttons == MessageButtons::YesNo ? kIdNo : kIdCancel;
        }
    }

private:
    static bool HasDisplay() {
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        // An empty variable counts as unset; checking the environment first keeps GTK from trying
        // to open a display that is not named.
        if ((display == nullptr || *display == '\0') && (wayland == nullptr || *wayland == '\0')) {
            return false;
        }
        return gtk_init_check(nullptr, nullptr) != FALSE;
    }
};

}  // namespace

platform::MessageBoxService& GtkMessageBoxService() {
    static GtkMessageBox instance;
    return instance;
}

}  // namespace zv::desktop
