#pragma once

#include <string>
#include <string_view>

namespace zv::xml {

/// The folders a page path may name; the caller fills them in.
struct PageFolders {
    /// The program directory, with its trailing "/".
    std::string programDir;
    /// The user's desktop folder, as it should replace ":desktop:".
    std::string desktopDir;
    /// The data directory (with its trailing "/"), as it should replace ":data:".
    std::string dataDir;
    /// The temporary folder (with its trailing "/"), as it should replace a leading ":temp:".
    std::string tempDir;
    /// The edition's page folder name ("viewer", "viewer-2", ..., "viewer-ent").
    std::string editionFolder;
};

/// Expands a path the page gives: every "\" becomes "/" and "../" becomes "./"; then every "./"
/// stands for the program directory, or else every ":desktop:" for the desktop, or else every
/// ":data:" for the data directory, or else a leading ":temp:" for the temporary folder; last,
/// every "*" becomes the edition folder name.
std::string ExpandPagePath(std::string_view path, const PageFolders& folders);

}  // namespace zv::xml
