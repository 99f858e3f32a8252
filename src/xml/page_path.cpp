/*
 * Rewrites page paths into real paths by plain substring replacement.
 */
#include "xml/page_path.h"

namespace zv::xml {
namespace {

// Replaces every occurrence of `from` (left to right, not rescanning replaced text).
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    std::size_t at = 0;
    while (true) {
        std::size_t hit = text.find(from, at);
        if (hit == std::string_view::npos) {
            break;
        }
        out.append(text.substr(at, hit - at));
        out.append(to);
        at = hit + from.size();
    }
    out.append(text.substr(at));
    return out;
}

}  // namespace

std::string ExpandPagePath(std::string_view path, const PageFolders& folders) {
    std::string result = ReplaceAll(path, "\\", "/");
    result = ReplaceAll(result, "../", "./");
    // The else-if chain expands only the first kind of marker found; a path with both ./ and
    // :data: keeps its :data:.
    if (result.find("./") != std::string::npos) {
        result = ReplaceAll(result, "./", folders.programDir);
    } else if (result.find(":desktop:") != std::string::npos) {
        result = ReplaceAll(result, ":desktop:", folders.desktopDir);
    } else if (result.find(":data:") != std::string::npos) {
        result = ReplaceAll(result, ":data:", folders.dataDir);
    } else if (result.starts_with(":temp:")) {
        // Six is the length of :temp:.
        result.replace(0, 6, folders.tempDir);
    }
    return ReplaceAll(result, "*", folders.editionFolder);
}

}  // namespace zv::xml
