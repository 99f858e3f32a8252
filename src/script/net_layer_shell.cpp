// INetLayer: opening files, showing them in the file manager, the file choosers and the
// windows of other programs.
#include "base/strings.h"
#include "platform/file_dialog.h"
#include "platform/file_system.h"
#include "platform/file_tree.h"
#include "platform/shell.h"
#include "platform/window_list.h"
#include "script/net_layer.h"
#include "script/window_watcher.h"

namespace zv::script {
namespace {

// The class of the program's own main window.
constexpr const char* kMainWindowClass = "ZV2_4TQM";
constexpr const char* kFolderPickerTitle = "选择路径";
constexpr const char* kDefaultOpenFilter =
    "所有文件(*.*)\n*.*\nOffice 办公文件(*.wps;*.doc;*.xls;*.ppt)\n*.wps;*.doc;*.xls;*.ppt;*.docx;*"
    ".xlsx\n图片文件(*.gif;*.pcx;*.bmp;*.tif;*.jpg;*.png)\n*.gif;*.pcx;*.bmp;*.tif;*.jpg;*.png\n";

std::optional<std::string> TextOrNothing(const Variant& v) {
    return v.IsText() ? std::optional<std::string>(v.TextValue()) : std::nullopt;
}

// Collapses doubled slashes (as the file manager is given paths), keeping none of them.
std::string CollapseDoubleSlashes(std::string path) {
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t at = path.find("//"); at != std::string::npos; at = path.find("//", at)) {
            path.erase(at, 1);
        }
    }
    return path;
}

}  // namespace

// Reads a dialog filter text: names and patterns alternate, separated by line feeds or "|"; an
// empty name ends the list. "*.*" stands for every file.
std::vector<platform::FileFilter> CNetLayer::ParseDialogFilter(std::string_view text) {
    std::vector<std::string> parts;
    std::string current;
    for (char c : text) {
        if (c == '\n' || c == '|') {
            parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) {
        parts.push_back(current);
    }
    std::vector<platform::FileFilter> filters;
    for (size_t i = 0; i + 1 < parts.size() && !parts[i].empty(); i += 2) {
        platform::FileFilter filter{parts[i], {}};
        for (const std::string& pattern : base::Split(parts[i + 1], ';')) {
            if (!pattern.empty()) {
                filter.patterns.push_back(pattern == "*.*" ? "*" : pattern);
            }
        }
        filters.push_back(std::move(filter));
    }
    return filters;
}

// Opens the path or address with its default application; gives no value.
Variant CNetLayer::ShellOpenFile(const CallArgs& args) {
    const std::string& target = args.Text(0);
    if (!target.empty()) {
        platform::Shell().Open(target);
    }
    return {};
}

// Shows the file selected in its folder (newValue omitted) or opens the path (newValue given)
// in the file manager; 1 when the file can be opened for reading, else 0.
Variant CNetLayer::OrientationFile(const CallArgs& args) {
    const std::string path = CollapseDoubleSlashes(args.Text(0));
    if (args[1].IsMissing()) {
        platform::Shell().ShowInFolder(path);
    } else {
        platform::Shell().Open(path);
    }
    return Variant::Long(platform::CanOpenForReading(path) ? 1 : 0);
}

// True when a top-level window has that title (an empty one matches any) and the class given
// as a text, else the program's main window class.
Variant CNetLayer::isExistsWindow(const CallArgs& args) {
    const std::string& title = args.Text(0);
    const std::string className = args[1].IsText() ? args[1].TextValue() : kMainWindowClass;
    return Variant::Boolean(
        platform::Windows()
            .Find(className, title.empty() ? std::nullopt : std::optional<std::string>(title))
            .has_value());
}

// Starts the watcher named name for the window of class p1 and title p2 (each only when a
// text); p3 is not used.
Variant CNetLayer::FindWindowClickButton_Start(const CallArgs& args) {
    Watchers().Start(args.Text(0), TextOrNothing(args[1]), TextOrNothing(args[2]));
    return {};
}

// Stops the watcher named name and waits for its end.
Variant CNetLayer::FindWindowClickButton_End(const CallArgs& args) {
    Watchers().Stop(args.Text(0));
    return {};
}

// "dir": a folder picker. Otherwise a file-open dialog with the filter text (or the default);
// isOne true allows one file, else several joined by "|". Empty when cancelled.
Variant CNetLayer::OpenDialog(const CallArgs& args) {
    if (args[0].IsText() && args[0].TextValue() == "dir") {
        return Variant::String(platform::FileDialogs().PickFolder(kFolderPickerTitle));
    }
    const std::string filterText = args[0].IsText() ? args[0].TextValue() : kDefaultOpenFilter;
    const bool one = args[1].ToBool().value_or(false) && !args[1].IsMissing();
    const std::vector<std::string> files =
        platform::FileDialogs().OpenFiles(ParseDialogFilter(filterText), !one);
    std::string joined;
    for (const std::string& file : files) {
        if (!joined.empty()) {
            joined += '|';
        }
        joined += file;
    }
    return Variant::String(joined);
}

// A save dialog proposing vfilename, filtered by the extension vExt; the chosen path or "".
Variant CNetLayer::SaveDialog(const CallArgs& args) {
    const std::string name = args[0].IsText() ? args[0].TextValue() : "";
    const std::string ext = args[1].IsText() ? args[1].TextValue() : "";
    const std::string filter =
        ext.empty() ? "所有文件(*.*)\n*.*\n\n"
                    : ext + " 文件 (*." + ext + ")\n*." + ext + "\n所有文件(*.*)\n*.*\n\n";
    return Variant::String(platform::FileDialogs().SaveFile(name, ParseDialogFilter(filter)));
}

}  // namespace zv::script
