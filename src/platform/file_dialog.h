#pragma once

#include <string>
#include <vector>

#include "platform/service.h"

namespace zv::platform {

/// One entry of a dialog's type list: its name and its patterns ("*.doc").
struct FileFilter {
    std::string name;
    std::vector<std::string> patterns;
    bool operator==(const FileFilter&) const = default;
};

/// The desktop's file choosers. They wait for the user; an empty answer means cancelled. The
/// platform's default has no desktop and answers empty at once.
class FileDialogService {
public:
    virtual ~FileDialogService() = default;
    /// Files chosen for opening (one, or several when `multiple`).
    virtual std::vector<std::string> OpenFiles(const std::vector<FileFilter>& filters,
                                               bool multiple) = 0;
    /// A folder chosen in a folder picker with that title.
    virtual std::string PickFolder(const std::string& title) = 0;
    /// A path chosen for saving, proposing the name.
    virtual std::string SaveFile(const std::string& name,
                                 const std::vector<FileFilter>& filters) = 0;
};

/// The file choosers in use.
inline FileDialogService& FileDialogs() {
    return ServiceSeam<FileDialogService>::Get();
}

}  // namespace zv::platform
