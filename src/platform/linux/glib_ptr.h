#pragma once

#include <gio/gio.h>
#include <glib.h>

#include <memory>
#include <string>

namespace zv::platform {

/// Owners for the GLib values the Linux services hold, so that every exit path frees them.
struct GFreeDeleter {
    void operator()(void* p) const { g_free(p); }
};
struct GStrvDeleter {
    void operator()(gchar** p) const { g_strfreev(p); }
};
struct GErrorDeleter {
    void operator()(GError* e) const { g_error_free(e); }
};
struct GObjectDeleter {
    void operator()(void* o) const { g_object_unref(o); }
};
struct GVariantDeleter {
    void operator()(GVariant* v) const { g_variant_unref(v); }
};
struct GKeyFileDeleter {
    void operator()(GKeyFile* k) const { g_key_file_unref(k); }
};

/// A g_malloc'ed text.
using GText = std::unique_ptr<gchar, GFreeDeleter>;
/// A NULL-terminated array of g_malloc'ed texts.
using GTextArray = std::unique_ptr<gchar*, GStrvDeleter>;
/// An error reported by GLib.
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;
/// One reference to a GObject.
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectDeleter>;
/// One reference to a GVariant.
using GVariantPtr = std::unique_ptr<GVariant, GVariantDeleter>;
/// One reference to a key file.
using GKeyFilePtr = std::unique_ptr<GKeyFile, GKeyFileDeleter>;

/// The message of an error, or "" when there is none.
inline std::string ErrorText(const GErrorPtr& error) {
    return error ? error->message : "";
}

}  // namespace zv::platform
