/*
 * Answers questions about file extensions through GIO content types: whether an application is set
 * to open them, and which icon file stands for them. ContentTypeOf guesses a type from a made-up
 * file name. IconFileOfType asks GIO for that type's themed icon names, and FindIconFile looks for
 * them as image files in fixed themes and sizes under the user and system data folders.
 * ExtensionIconFile compares its result with the icon of the generic byte-stream type, so an
 * extension that shows only the generic icon gets none.
 */
#include "platform/file_types.h"

#include <vector>

#include "platform/linux/glib_ptr.h"

namespace zv::platform {
namespace {

constexpr const char* kUnknownType = "application/octet-stream";

// The content type of a file name with the extension, nothing when the guess is uncertain.
std::optional<std::string> ContentTypeOf(const std::string& extension) {
    // A slash would turn the made-up name into a path, so such extensions are refused.
    if (extension.empty() || extension.find('/') != std::string::npos) {
        return std::nullopt;
    }
    const std::string name = "file." + extension;
    gboolean uncertain = FALSE;
    // Only the name is passed, with no content, so the guess rests on the extension alone.
    GText type(g_content_type_guess(name.c_str(), nullptr, 0, &uncertain));
    if (!type || uncertain || g_content_type_is_unknown(type.get())) {
        return std::nullopt;
    }
    return std::string(type.get());
}

// The folders icon themes live in, the user's first.
std::vector<std::string> IconFolders() {
    std::vector<std::string> folders{std::string(g_get_user_data_dir()) + "/icons"};
    for (const gchar* const* dir = g_get_system_data_dirs(); *dir != nullptr; ++dir) {
        folders.push_back(std::string(*dir) + "/icons");
    }
    return folders;
}

// The first file of the icon names in the themes the desktop falls back on (bitmaps first, in
// the sizes file dialogs use).
std::optional<std::string> FindIconFile(const std::vector<std::string>& names) {
    static const char* const kThemes[] = {"Adwaita", "hicolor"};
    static const char* const kSizes[] = {"48x48", "32x32", "64x64", "256x256", "scalable"};
    const std::vector<std::string> folders = IconFolders();
    // Names form the outermost loop, so every folder, theme, size and format is tried for the
    // first name before the second. The first path tried is the user data folder's
    // icons/Adwaita/48x48/mimetypes/<name>.png.
    for (const std::string& name : names) {
        for (const std::string& folder : folders) {
            for (const char* theme : kThemes) {
                for (const char* size : kSizes) {
                    for (const char* ext : {".png", ".svg"}) {
                        std::string path = folder;
                        path.append("/").append(theme).append("/").append(size);
                        path.append("/mimetypes/").append(name).append(ext);
                        if (g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR)) {
                            return path;
                        }
                    }
                }
            }
        }
    }
    return std::nullopt;
}

std::optional<std::string> IconFileOfType(const std::string& type) {
    GObjectPtr<GIcon> icon(g_content_type_get_icon(type.c_str()));
    // Only themed icons carry names to search for; any other icon gives nothing.
    if (!icon || !G_IS_THEMED_ICON(icon.get())) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (const gchar* const* name = g_themed_icon_get_names(G_THEMED_ICON(icon.get()));
         name != nullptr && *name != nullptr; ++name) {
        names.emplace_back(*name);
    }
    return FindIconFile(names);
}

}  // namespace

bool HasDefaultApplication(const std::string& extension) {
    const std::optional<std::string> type = ContentTypeOf(extension);
    if (!type) {
        return false;
    }
    // FALSE means an application counts even when it does not accept URIs.
    GObjectPtr<GAppInfo> app(g_app_info_get_default_for_type(type->c_str(), FALSE));
    return app != nullptr;
}

std::optional<std::string> ExtensionIconFile(const std::string& extension) {
    const std::optional<std::string> type = ContentTypeOf(extension);
    if (!type) {
        return std::nullopt;
    }
    std::optional<std::string> icon = IconFileOfType(*type);
    // Both lookups run on each call. When the generic icon cannot be found, any icon that was
    // found is kept.
    if (icon && icon == UnknownTypeIconFile()) {
        return std::nullopt;
    }
    return icon;
}

std::optional<std::string> UnknownTypeIconFile() {
    return IconFileOfType(kUnknownType);
}

}  // namespace zv::platform
