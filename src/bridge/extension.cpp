// Entry point of zvbridge.so, the WebKit web-process extension that zv loads into the page's
// web process.

#include <webkit2/webkit-web-extension.h>

#include <memory>

#include "bridge/web_bridge.h"

namespace {

std::unique_ptr<zv::bridge::WebBridge> gInstance;

void OnWindowObjectCleared(WebKitScriptWorld* world, WebKitWebPage*, WebKitFrame* frame, gpointer) {
    if (!webkit_frame_is_main_frame(frame)) {
        return;
    }
    g_autoptr(JSCContext) context = webkit_frame_get_js_context_for_script_world(frame, world);
    gInstance->OnWindowObjectCleared(context);
}

}  // namespace

/// Called by WebKit when the web process starts; the user data is zv's socket path.
extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(
    WebKitWebExtension*, const GVariant* userData) {
    if (userData == nullptr ||
        !g_variant_is_of_type(const_cast<GVariant*>(userData), G_VARIANT_TYPE_STRING)) {
        g_warning("zvbridge: no socket path given");
        return;
    }
    const char* path = g_variant_get_string(const_cast<GVariant*>(userData), nullptr);
    gInstance = std::make_unique<zv::bridge::WebBridge>();
    if (!gInstance->Connect(path)) {
        gInstance.reset();
        return;
    }
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                     G_CALLBACK(OnWindowObjectCleared), nullptr);
}
