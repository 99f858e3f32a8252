#include "shellext/selection.h"

namespace zv::shellext {

Selection::Selection(std::vector<SelectedItem> items) : items_(std::move(items)) {
    held_ = !items_.empty();
    if (items_.size() != 1) {
        return;
    }
    const SelectedItem& item = items_.front();
    single_ = item.path + "|";
    if (item.isMountRoot) {
        // A whole file system is never sent.
        held_ = false;
    }
    if (item.isFolder) {
        type_ = "?|";
    } else if (const size_t dot = item.path.rfind('.'); dot != std::string::npos) {
        // The text after the last dot of the whole path, as written.
        type_ = item.path.substr(dot + 1) + "|";
    }
}

std::string Selection::AllPaths() const {
    std::string text;
    for (const SelectedItem& item : items_) {
        text += item.path + "|";
    }
    return text;
}

}  // namespace zv::shellext
