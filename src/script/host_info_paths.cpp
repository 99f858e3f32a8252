// IHostInfo: the installation's folders and figures, and the page's own small file routines.
#include <sys/stat.h>

#include <ctime>
#include <fstream>

#include "base/encoding.h"
#include "base/product_version.h"
#include "platform/file_system.h"
#include "platform/paths.h"
#include "platform/system_info.h"
#include "script/host_info.h"
#include "script/page_paths.h"

namespace zv::script {
namespace {

// True when something (file, folder, link, even a dangling one) has that name.
bool NameTaken(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

bool HasHighByte(const std::string& bytes) {
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return true;
        }
    }
    return false;
}

// Reads a regular file only: a device or a pipe could block the page or never end.
bool ReadRegularFile(const std::string& path, std::string& bytes) {
    return platform::IsRegularFile(path) && platform::ReadFileBytes(path, bytes);
}

// The desktop log file of SaveTextToFile("xls" / "doc"): "log " and the local date and time
// without leading zeros, with the given extension.
std::string DesktopLogPath(const std::string& extension) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return platform::UserDesktopDirectory() + "log " + std::to_string(local.tm_year + 1900) + "-" +
           std::to_string(local.tm_mon + 1) + "-" + std::to_string(local.tm_mday) + " " +
           std::to_string(local.tm_hour) + ";" + std::to_string(local.tm_min) + ";" +
           std::to_string(local.tm_sec) + "." + extension;
}

}  // namespace

// The program directory, ending in "/".
Variant CHostInfo::get_exePath(const CallArgs&) {
    return Variant::String(options_.programDirectory);
}

// The data directory, ending in "/".
Variant CHostInfo::get_dataPath(const CallArgs&) {
    return Variant::String(options_.dataDirectory);
}

// The user's documents folder, ending in "/".
Variant CHostInfo::get_mydocPath(const CallArgs&) {
    return Variant::String(platform::UserDocumentsDirectory());
}

// The edition's page folder name.
Variant CHostInfo::get_viewName(const CallArgs&) {
    return Variant::String(settings::EditionFolderName(options_.editionNumber));
}

// The program directory followed by the edition's page folder name (no trailing "/").
Variant CHostInfo::get_viewPath(const CallArgs&) {
    return Variant::String(options_.programDirectory +
                           settings::EditionFolderName(options_.editionNumber));
}

// The edition number.
Variant CHostInfo::get_nType(const CallArgs&) {
    return Variant::Long(options_.editionNumber);
}

// The company name of the branding file.
Variant CHostInfo::get_VerCompanyName(const CallArgs&) {
    return Variant::String(options_.companyName);
}

// "<1 on a 64-bit system, else 0><OS code>_6".
Variant CHostInfo::get_SC(const CallArgs&) {
    return Variant::String(std::to_string(platform::Is64BitSystem() ? 1 : 0) +
                           std::to_string(options_.osCode) + "_6");
}

// The version text ("2.0").
Variant CHostInfo::get_sVer(const CallArgs&) {
    return Variant::String(base::VersionText());
}

// The transfer port of the settings.
Variant CHostInfo::get_gPort(const CallArgs&) {
    return Variant::Long(options_.port);
}

// Replaces the transfer port in memory only (the settings file keeps its value).
Variant CHostInfo::put_gPort(const CallArgs& args) {
    options_.port = args.Long(0);
    return {};
}

// The machine's host name.
Variant CHostInfo::get_ComputerName(const CallArgs&) {
    return Variant::String(platform::MachineHostName());
}

// The temporary folder followed by "<n>.tmp" for the smallest n whose name is free; the file is
// not created. Nothing when there is no temporary folder.
Variant CHostInfo::GetTempFilePath(const CallArgs&) {
    const std::string folder = platform::TempDirectory();
    if (folder.empty()) {
        return {};
    }
    for (unsigned n = 0;; ++n) {
        std::string candidate = folder + std::to_string(n) + ".tmp";
        if (!NameTaken(candidate)) {
            return Variant::String(std::move(candidate));
        }
    }
}

// The text of a page file: the expanded path, else the program directory in front of it. Bytes
// that are valid UTF-8 holding at least one non-ASCII byte are taken as UTF-8, anything else as
// GB18030. Empty when the file cannot be read.
Variant CHostInfo::ReadHTML(const CallArgs& args) {
    const std::string path = ExpandPagePath(options_, args.Text(0));
    std::string bytes;
    if (!ReadRegularFile(path, bytes) &&
        !ReadRegularFile(options_.programDirectory + path, bytes)) {
        return Variant::String("");
    }
    if (HasHighByte(bytes) && base::IsValidUtf8(bytes)) {
        return Variant::String(std::move(bytes));
    }
    return Variant::String(base::Gb18030ToUtf8(bytes));
}

// Writes a text to a file and returns the path written ("" on failure). filepath "xls" or
// "doc" names a new log file on the desktop, anything else is a page path. isAdd VT_BOOL true
// appends, otherwise the file is written anew; cdty VT_I4 1 writes UTF-8, anything else GB18030;
// never a byte-order mark.
Variant CHostInfo::SaveTextToFile(const CallArgs& args) {
    const std::string& filepath = args.Text(0);
    const std::string target = (filepath == "xls" || filepath == "doc")
                                   ? DesktopLogPath(filepath)
                                   : ExpandPagePath(options_, filepath);
    const bool append = args[2].type() == VT_BOOL && args[2].IntegerValue() != 0;
    const bool utf8 = args[3].type() == VT_I4 && args[3].IntegerValue() == 1;
    // Only files are written: a folder is refused, and so is a device or a pipe, whose opening
    // could block the page.
    const platform::FileKind kind = platform::GetFileKind(target);
    if (target.empty() ||
        (kind != platform::FileKind::Regular && kind != platform::FileKind::Missing)) {
        return Variant::String("");
    }
    std::ofstream out(target, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
    if (!out) {
        return Variant::String("");
    }
    const std::string bytes = utf8 ? args.Text(1) : base::Utf8ToGb18030(args.Text(1));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        return Variant::String("");
    }
    return Variant::String(target);
}

}  // namespace zv::script
