#include "desktop/window_list.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>
#include <mutex>
#include <vector>

namespace zv::desktop {
namespace {

struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

struct XFreeDeleter {
    void operator()(void* p) const { XFree(p); }
};

// Windows that vanish between listing and reading make requests fail; such errors are not
// fatal here. Xlib has one error handler per process and the toolkit has its own, so ours is
// chained in front of it once and ignores only the errors of this service's own requests
// (marked per thread); every other error goes on to the toolkit's handler.
thread_local bool tOwnRequests = false;
XErrorHandler gToolkitHandler = nullptr;

int ChainedErrorHandler(Display* display, XErrorEvent* event) {
    if (tOwnRequests || gToolkitHandler == nullptr) {
        return 0;
    }
    return gToolkitHandler(display, event);
}

// A display connection of this service's own, with its errors ignored while it lives.
class OwnDisplay {
public:
    OwnDisplay() : display_(XOpenDisplay(nullptr)) {
        static std::once_flag once;
        std::call_once(once, [] { gToolkitHandler = XSetErrorHandler(ChainedErrorHandler); });
        tOwnRequests = true;
    }
    ~OwnDisplay() {
        if (display_) {
            XSync(display_.get(), False);  // errors of our requests arrive while still marked
        }
        display_.reset();
        tOwnRequests = false;
    }
    OwnDisplay(const OwnDisplay&) = delete;
    OwnDisplay& operator=(const OwnDisplay&) = delete;
    Display* get() const { return display_.get(); }
    explicit operator bool() const { return display_ != nullptr; }

private:
    DisplayPtr display_;
};

// A property of a window as raw items; empty when missing.
template <class T>
std::vector<T> Property(Display* d, Window w, Atom property, Atom type) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<T> out;
    if (XGetWindowProperty(d, w, property, 0, 1 << 16, False, type, &actualType, &format, &count,
                           &after, &data) != Success ||
        data == nullptr) {
        return out;
    }
    std::unique_ptr<unsigned char, XFreeDeleter> owner(data);
    if (format == 32) {
        auto* items = reinterpret_cast<unsigned long*>(data);  // 32-bit items arrive as longs
        for (unsigned long i = 0; i < count; ++i) {
            out.push_back(static_cast<T>(items[i]));
        }
    } else {
        for (unsigned long i = 0; i < count * (format / 8); ++i) {
            out.push_back(static_cast<T>(data[i]));
        }
    }
    return out;
}

std::string Title(Display* d, Window w) {
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    std::vector<char> name = Property<char>(d, w, XInternAtom(d, "_NET_WM_NAME", False), utf8);
    if (name.empty()) {
        name = Property<char>(d, w, XA_WM_NAME, AnyPropertyType);
    }
    return std::string(name.begin(), name.end());
}

// The class part of WM_CLASS (instance and class are both accepted as the class).
bool HasClass(Display* d, Window w, const std::string& wanted) {
    XClassHint hint{};
    if (XGetClassHint(d, w, &hint) == 0) {
        return false;
    }
    const bool match = (hint.res_class != nullptr && wanted == hint.res_class) ||
                       (hint.res_name != nullptr && wanted == hint.res_name);
    XFree(hint.res_name);
    XFree(hint.res_class);
    return match;
}

std::vector<Window> TopLevelWindows(Display* d) {
    const Window root = DefaultRootWindow(d);
    std::vector<Window> windows =
        Property<Window>(d, root, XInternAtom(d, "_NET_CLIENT_LIST", False), XA_WINDOW);
    if (!windows.empty()) {
        return windows;
    }
    Window rootReturn, parent;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(d, root, &rootReturn, &parent, &children, &count) != 0 && children) {
        windows.assign(children, children + count);
        XFree(children);
    }
    return windows;
}

class X11WindowList final : public platform::WindowListService {
public:
    std::optional<platform::WindowId> Find(const std::optional<std::string>& className,
                                           const std::optional<std::string>& title) override {
        OwnDisplay d;
        if (!d) {
            return std::nullopt;
        }
        for (Window w : TopLevelWindows(d.get())) {
            if (className && !HasClass(d.get(), w, *className)) {
                continue;
            }
            if (title && Title(d.get(), w) != *title) {
                continue;
            }
            if (!className && !title && Title(d.get(), w).empty()) {
                continue;
            }
            return static_cast<platform::WindowId>(w);
        }
        return std::nullopt;
    }

    void BringToFront(platform::WindowId id) override {
        OwnDisplay d;
        if (!d) {
            return;
        }
        const Window w = static_cast<Window>(id);
        const Window root = DefaultRootWindow(d.get());
        XMapRaised(d.get(), w);
        // Back on screen when it lies outside.
        XWindowAttributes attrs{};
        if (XGetWindowAttributes(d.get(), w, &attrs) != 0) {
            int x = 0, y = 0;
            Window child;
            XTranslateCoordinates(d.get(), w, root, 0, 0, &x, &y, &child);
            const int screenW = DisplayWidth(d.get(), DefaultScreen(d.get()));
            const int screenH = DisplayHeight(d.get(), DefaultScreen(d.get()));
            if (x + attrs.width <= 0 || y + attrs.height <= 0 || x >= screenW || y >= screenH) {
                XMoveWindow(d.get(), w, 0, 0);
            }
        }
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = w;
        event.xclient.message_type = XInternAtom(d.get(), "_NET_ACTIVE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;  // a request from a pager-like tool: honoured at once
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(d.get(), root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XFlush(d.get());
    }
};

}  // namespace

platform::WindowListService& X11WindowListService() {
    static X11WindowList instance;
    return instance;
}

}  // namespace zv::desktop
