// Hotkeys as passive key grabs on the X11 root window; a GDK filter on the root window sees the
// presses on the main loop and reports the hotkey's identifier.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <map>

#include "desktop/hotkey_keys.h"
#include "desktop/hotkeys.h"

namespace zv::desktop {
namespace {

// Every lock state a press may carry: none, the lock mask, the num-lock mask, and both. Each
// hotkey is grabbed once per entry so it fires whatever those locks are, and Filter masks the same
// bits off before comparing.
constexpr unsigned kLockCombinations[] = {0, kX11LockMask, kX11NumLockMask,
                                          kX11LockMask | kX11NumLockMask};

struct Grab {
    unsigned keycode = 0;
    unsigned modifiers = 0;
};

// Keeps one grab per identifier in grabs_; Register and Unregister change the server's grabs and
// that map together, and Filter reads the map on the GDK main loop.
class X11Hotkeys final : public platform::HotkeyService {
public:
    bool Register(int id, unsigned modifiers, unsigned virtualKey) override {
        Display* display = XDisplay();
        const uint32_t keysym = KeysymOfVirtualKey(virtualKey);
        if (display == nullptr || keysym == 0) {
            return false;
        }
        const unsigned keycode = XKeysymToKeycode(display, keysym);
        if (keycode == 0) {
            return false;
        }
        // Replacing an identifier releases its previous grab first, so if the new grab then fails
        // the identifier is left unbound.
        Unregister(id);
        InstallFilter();
        const Grab grab{keycode, X11ModifiersOf(modifiers)};
        GdkDisplay* gdk = gdk_display_get_default();
        // The trap collects the X errors of all four grabs; popping it waits for the server's
        // replies, so a refused combination shows up here and not later.
        gdk_x11_display_error_trap_push(gdk);
        for (unsigned locks : kLockCombinations) {
            XGrabKey(display, static_cast<int>(keycode), grab.modifiers | locks,
                     DefaultRootWindow(display), False, GrabModeAsync, GrabModeAsync);
        }
        // Another client holding the combination makes the grab fail with BadAccess.
        if (gdk_x11_display_error_trap_pop(gdk) != 0) {
            // Releases whichever of the four grabs did succeed before the failure is returned.
            Ungrab(display, grab);
            return false;
        }
        grabs_[id] = grab;
        return true;
    }

    bool Unregister(int id) override {
        auto it = grabs_.find(id);
        if (it == grabs_.end()) {
            return false;
        }
        // Without an X11 display the grab cannot be released, but the record is still dropped.
        if (Display* display = XDisplay()) {
            Ungrab(display, it->second);
        }
        grabs_.erase(it);
        return true;
    }

    void SetHandler(std::function<void(int)> handler) override { handler_ = std::move(handler); }

private:
    std::map<int, Grab> grabs_;
    std::function<void(int)> handler_;
    bool filtering_ = false;

    static Display* XDisplay() {
        GdkDisplay* display = gdk_display_get_default();
        if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) {
            return nullptr;
        }
        return GDK_DISPLAY_XDISPLAY(display);
    }

    static void Ungrab(Display* display, const Grab& grab) {
        GdkDisplay* gdk = gdk_display_get_default();
        gdk_x11_display_error_trap_push(gdk);
        for (unsigned locks : kLockCombinations) {
            XUngrabKey(display, static_cast<int>(grab.keycode), grab.modifiers | locks,
                       DefaultRootWindow(display));
        }
        // Errors from releasing combinations that were never grabbed are discarded.
        gdk_x11_display_error_trap_pop_ignored(gdk);
    }

    void InstallFilter() {
        // The filter is added once, with this object as its data; the service is a function-local
        // static, so that pointer stays valid for the program's life.
        if (filtering_) {
            return;
        }
        filtering_ = true;
        gdk_window_add_filter(gdk_get_default_root_window(), &X11Hotkeys::Filter, this);
    }

    static GdkFilterReturn Filter(GdkXEvent* xevent, GdkEvent*, gpointer self) {
        const auto* event = static_cast<XEvent*>(xevent);
        if (event->type != KeyPress) {
            return GDK_FILTER_CONTINUE;
        }
        auto* hotkeys = static_cast<X11Hotkeys*>(self);
        const unsigned modifiers = event->xkey.state & ~(kX11LockMask | kX11NumLockMask);
        for (const auto& [id, grab] : hotkeys->grabs_) {
            if (grab.keycode == event->xkey.keycode && grab.modifiers == modifiers) {
                if (hotkeys->handler_) {
                    hotkeys->handler_(id);
                }
                // Removing the event keeps GDK from handling the matched press any further.
                return GDK_FILTER_REMOVE;
            }
        }
        return GDK_FILTER_CONTINUE;
    }
};

}  // namespace

platform::HotkeyService& X11HotkeyService() {
    static X11Hotkeys service;
    return service;
}

}  // namespace zv::desktop
