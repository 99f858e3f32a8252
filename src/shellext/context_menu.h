#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shellext/menu_builder.h"
#include "shellext/selection.h"

namespace zv::shellext {

/// Pipe names and files the menu works with.
struct MenuContext {
    std::string menuPipe = "zv2_pipe_menu_xml";
    std::string sendPipe = "zv2_pipe_send";
    std::string moduleDirectory;  ///< the module's folder, ending in "/" (where zv lies)
    std::string modulePath;       ///< the module's full path
};

/// The main program's file name beside the module.
inline constexpr const char* kMainProgram = "zv";
/// The installer beside the module, which uninstalls it.
inline constexpr const char* kInstaller = "vizezarar";
/// Command code of the default entry and of entries without a code.
inline constexpr uint32_t kDefaultCommand = 90000000;

/// The send menu for one request of the file manager: the selection it was opened for, the
/// menu built from the program's description, and the running of a chosen entry.
class ContextMenu {
public:
    explicit ContextMenu(MenuContext context) : context_(std::move(context)) {}

    /// Takes the selection the menu is opened for.
    void Initialize(std::vector<SelectedItem> items);
    /// Asks the program for its menu and builds the entries (empty when none are offered).
    const BuiltMenu& Query();
    /// The menu of the last Query.
    const BuiltMenu& Built() const { return menu_; }
    /// Runs the entry with this command offset: the uninstall entry, or sending the selection
    /// with the entry's code (starting the program when it does not run). Paths the pipe's
    /// code page cannot carry, or that hold a line break or "|", are reported, not sent.
    void Invoke(uint32_t offset);

private:
    void Uninstall();

    MenuContext context_;
    Selection selection_;
    BuiltMenu menu_;
};

/// True when a path reaches the page unchanged: it survives the pipe's code page and holds no
/// line break and no "|" (the separators of the sent list).
bool PathSurvivesSending(const std::string& path);

}  // namespace zv::shellext
