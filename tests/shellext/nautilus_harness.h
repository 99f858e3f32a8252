// Loads the file-manager module the way Nautilus does (the module's type module, initialise,
// list types, a menu provider asked for items) and gives it file-information stand-ins, so
// tests can open its menu and choose entries without Nautilus.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace zv::testing {

/// One selected file as the stand-in describes it.
struct StandInFile {
    std::string path;
    bool isFolder = false;
};

/// One menu item as the module made it.
struct HarnessItem {
    std::string name;
    std::string label;
    std::string tip;
    std::string icon;
    std::vector<HarnessItem> children;  ///< the items of its submenu
    void* handle = nullptr;             ///< the NautilusMenuItem (owned by the menu)
};

/// The items of one menu opening; holds them until it goes.
class OpenedMenu {
public:
    OpenedMenu() = default;
    ~OpenedMenu();
    OpenedMenu(OpenedMenu&& other) noexcept;
    OpenedMenu& operator=(OpenedMenu&&) = delete;
    OpenedMenu(const OpenedMenu&) = delete;

    std::vector<HarnessItem> items;

    /// Activates the item reached by these labels (top level first); false when none is.
    bool Activate(const std::vector<std::string>& labels) const;
    /// "label[icon]{children}" of every item, for messages.
    std::string Describe() const;

private:
    friend class NautilusHarness;
    std::vector<void*> references_;  // one reference per item read
};

/// The module, loaded once per process (a type module can never be unloaded for real).
class NautilusHarness {
public:
    /// Loads the module at `path` (once per process); Error() tells why it did not load.
    static NautilusHarness& Load(const std::string& path);

    /// "" when loaded, else the reason.
    const std::string& Error() const { return error_; }
    /// Asks the module's menu provider for the items of these files.
    OpenedMenu Open(const std::vector<StandInFile>& files);

private:
    NautilusHarness() = default;
    std::string error_;
    void* provider_ = nullptr;
};

}  // namespace zv::testing
