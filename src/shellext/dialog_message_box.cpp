/*
 * Supplies the module's message box service by running zenity as a separate process and turning
 * its exit status into a button id. When zenity is not on the PATH, or cannot be spawned, the
 * platform's standard-error fallback answers instead. InstallDialogMessageBox registers one static
 * instance as the service.
 */
#include "shellext/dialog_message_box.h"

#include <glib.h>

#include <memory>
#include <vector>

#include "platform/message_box.h"

namespace zv::shellext {
namespace {

struct GFreeDeleter {
    void operator()(void* p) const { g_free(p); }
};

class DialogMessageBox : public platform::MessageBoxService {
public:
    int Show(std::string_view text, std::string_view caption,
             platform::MessageButtons buttons) override {
        // g_find_program_in_path returns a newly allocated full path (or null), which the
        // unique_ptr frees with g_free.
        std::unique_ptr<char, GFreeDeleter> program(g_find_program_in_path("zenity"));
        if (!program) {
            return platform::ShowMessageOnStandardError(text, caption, buttons);
        }
        // Every button set except Ok shows a question dialog with two buttons, so YesNoCancel
        // offers only two choices here.
        const bool question = buttons != platform::MessageButtons::Ok;
        const std::string title = "--title=" + std::string(caption);
        // zenity reads --text as Pango markup, so the text is escaped to show "<" and "&"
        // literally.
        const std::string body = "--text=" + EscapeMarkup(text);
        std::vector<const char*> argv = {program.get(), question ? "--question" : "--info",
                                         title.c_str(), body.c_str()};
        if (question) {
            argv.push_back("--ok-label=确定");
            argv.push_back("--cancel-label=取消");
        }
        // g_spawn_sync expects a null-terminated argv; argv[0] is the full path found above, so no
        // PATH search flag is needed.
        argv.push_back(nullptr);
        int status = 0;
        if (!g_spawn_sync(
                nullptr, const_cast<char**>(argv.data()), nullptr,
                static_cast<GSpawnFlags>(G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
                nullptr, nullptr, nullptr, nullptr, &status, nullptr)) {
            return platform::ShowMessageOnStandardError(text, caption, buttons);
        }
        // The status counts as accepted only on a normal exit with code 0, which zenity gives for
        // OK; Cancel or closing the window gives a non-zero code.
        const bool accepted = g_spawn_check_wait_status(status, nullptr) != FALSE;
        switch (buttons) {
            case platform::MessageButtons::Ok:
                return platform::kIdOk;
            case platform::MessageButtons::OkCancel:
                return accepted ? platform::kIdOk : platform::kIdCancel;
            case platform::MessageButtons::YesNo:
            case platform::MessageButtons::YesNoCancel:
                return accepted ? platform::kIdYes : platform::kIdNo;
        }
        // Reached only for a value outside the listed enumerators.
        return platform::kIdCancel;
    }
};

}  // namespace

// Only these three characters are escaped, so "a<b & c" becomes "a&lt;b &amp; c" and all other
// bytes pass through.
std::string EscapeMarkup(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

void InstallDialogMessageBox() {
    // A function-local static keeps the pointer valid for as long as the module lives; repeated
    // calls install the same object.
    static DialogMessageBox dialog;  // lives as long as the module
    platform::ServiceSeam<platform::MessageBoxService>::Install(&dialog);
}

}  // namespace zv::shellext
