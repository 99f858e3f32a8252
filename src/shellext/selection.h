#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zv::shellext {

/// One selected item as the file manager describes it.
struct SelectedItem {
    std::string path;  ///< full path, UTF-8
    bool isFolder = false;
    bool isMountRoot = false;  ///< the root of a mounted file system ("/" included)
};

/// The selection a menu is built for: how many items, the single item's path and type text,
/// and all paths for sending.
class Selection {
public:
    /// No selection: no menu is offered.
    Selection() = default;
    /// The selection of these items. A single mount root offers no menu, like an empty list.
    explicit Selection(std::vector<SelectedItem> items);

    /// True when a menu is offered for the selection.
    bool IsHeld() const { return held_; }
    /// Number of selected items.
    size_t Count() const { return items_.size(); }
    /// One item: its path followed by "|"; several: "".
    const std::string& SinglePath() const { return single_; }
    /// One item: "?|" for a folder, the text after the path's last "." plus "|", or "".
    const std::string& TypeText() const { return type_; }
    /// Every path, each followed by "|" (the text sent to the program).
    std::string AllPaths() const;
    /// The items.
    const std::vector<SelectedItem>& Items() const { return items_; }

private:
    std::vector<SelectedItem> items_;
    bool held_ = false;
    std::string single_;
    std::string type_;
};

}  // namespace zv::shellext
