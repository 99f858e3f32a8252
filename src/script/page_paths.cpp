/*
 * Gathers this installation's folders into xml::PageFolders and lets the xml expander resolve a
 * page path's prefixes against them.
 */
#include "script/page_paths.h"

#include "platform/paths.h"
#include "xml/page_path.h"

namespace zv::script {

std::string ExpandPagePath(const settings::CFtsOption& options, std::string_view path) {
    // The desktop and temp folders are asked of the platform on every call; the other folders come
    // from options.
    const xml::PageFolders folders{options.programDirectory, platform::UserDesktopDirectory(),
                                   options.dataDirectory, platform::TempDirectory(),
                                   settings::EditionFolderName(options.editionNumber)};
    return xml::ExpandPagePath(path, folders);
}

}  // namespace zv::script
