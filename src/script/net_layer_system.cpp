// INetLayer: disks, file types, installed modules, debug output and the user's shares.
#include <array>

#include "base/debug_output.h"
#include "base/strings.h"
#include "platform/access_rights.h"
#include "platform/disks.h"
#include "platform/file_system.h"
#include "platform/file_tree.h"
#include "platform/file_types.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "platform/shares.h"
#include "script/companion_programs.h"
#include "script/generic_icon.h"
#include "script/net_layer.h"

namespace zv::script {
namespace {

// The modules the support queries look for, by code 1 to 11 (Linux names of the companion
// files: programs without ".exe", libraries with ".so").
constexpr std::array<std::string_view, 11> kModules = {
    "dizaz",     "zvpop", "ctxmnu.so", "WebOffice.so", "vizezarar", "zvScreen",
    "picsqz.so", "veDu",  "zvVNCS",    "zvVNCC",       "zvVNCP"};

// The part of an extension argument after its last ".", or the whole text.
std::string ExtensionOf(const std::string& text) {
    const size_t dot = text.rfind('.');
    return dot == std::string::npos ? text : text.substr(dot + 1);
}

// The integer of a VT_I2, VT_I4, VT_INT or VT_BOOL argument.
std::optional<int64_t> IntegerArgument(const Variant& v) {
    switch (v.type()) {
        case VT_I2:
        case VT_I4:
        case VT_INT:
        case VT_BOOL:
            return v.IntegerValue();
        default:
            return std::nullopt;
    }
}

}  // namespace

// A module file looked for in the program folder, then in the data folder: the full path of an
// entry that is neither a folder nor a device, or "".
std::string CNetLayer::FindModule(std::string_view name) const {
    if (name.empty() || name.find('/') != std::string_view::npos) {
        return {};
    }
    for (const std::string& folder : {options_.programDirectory, options_.dataDirectory}) {
        std::string path = folder + std::string(name);
        if (platform::GetFileKind(path) == platform::FileKind::Regular) {
            return path;
        }
    }
    return {};
}

// The free bytes of the file system that holds the path (every free byte); 0 when it is
// missing or its file-system name is shorter than 3 characters.
Variant CNetLayer::GetDiskFree(const CallArgs& args) {
    const std::optional<platform::DiskSpace> space = platform::QueryDiskSpace(args.Text(0));
    return Variant::DecimalUnsigned(space && space->fileSystem.size() > 2 ? space->totalFree : 0);
}

// The size of the file system that holds the path, under the same rule.
Variant CNetLayer::GetDiskTotal(const CallArgs& args) {
    const std::optional<platform::DiskSpace> space = platform::QueryDiskSpace(args.Text(0));
    return Variant::DecimalUnsigned(space && space->fileSystem.size() > 2 ? space->total : 0);
}

// The drive type code of the mount that holds the path.
Variant CNetLayer::DriveType(const CallArgs& args) {
    return Variant::Long(static_cast<int32_t>(platform::QueryDriveKind(args.Text(0))));
}

// The OS code of the settings object.
Variant CNetLayer::getOSVersion(const CallArgs&) {
    return Variant::Long(options_.osCode);
}

// True when the extension has a known file type with a default application.
Variant CNetLayer::isExtRelation(const CallArgs& args) {
    return Variant::Boolean(platform::HasDefaultApplication(ExtensionOf(args.Text(0))));
}

// The icon of the extension's file type copied to data folder + extension + ".ico"; for an
// unknown type (or one that shows the unknown type's icon) data folder + "undefined.ico", written
// first when missing.
Variant CNetLayer::GetExtIcon(const CallArgs& args) {
    const std::string ext = ExtensionOf(args.Text(0));
    std::string bytes;
    if (ext.find('/') == std::string::npos && !ext.empty()) {
        if (std::optional<std::string> icon = platform::ExtensionIconFile(ext);
            icon && platform::ReadFileBytes(*icon, bytes)) {
            const std::string path = options_.dataDirectory + ext + ".ico";
            if (platform::WriteFileAtomically(path, bytes)) {
                return Variant::String(path);
            }
        }
    }
    const std::string path = options_.dataDirectory + "undefined.ico";
    if (platform::GetFileKind(path) == platform::FileKind::Missing) {
        const std::optional<std::string> generic = platform::UnknownTypeIconFile();
        if (!generic || !platform::ReadFileBytes(*generic, bytes)) {
            bytes = GenericIconBytes();
        }
        platform::WriteFileAtomically(path, bytes);
    }
    return Variant::String(path);
}

// Module code 1 to 11, or any file name: the full path found, or ""; false for other types.
Variant CNetLayer::IsSupportExe(const CallArgs& args) {
    const Variant& arg = args[0];
    if (arg.IsText()) {
        return Variant::String(FindModule(arg.TextValue()));
    }
    if (const std::optional<int64_t> code = IntegerArgument(arg)) {
        if (*code >= 1 && *code <= static_cast<int64_t>(kModules.size())) {
            return Variant::String(FindModule(kModules[static_cast<size_t>(*code - 1)]));
        }
        return Variant::String("");
    }
    return Variant::Boolean(false);
}

Variant CNetLayer::get_isSupportScreen(const CallArgs&) {
    return Variant::Boolean(!FindModule(kModules[5]).empty());
}
Variant CNetLayer::get_isSupportPop(const CallArgs&) {
    return Variant::Boolean(!FindModule(kModules[1]).empty());
}
Variant CNetLayer::get_isSupportPdf(const CallArgs&) {
    return Variant::Boolean(!FindModule(kModules[0]).empty());
}
Variant CNetLayer::get_isSupportJpgCompress(const CallArgs&) {
    return Variant::Boolean(!FindModule(kModules[6]).empty());
}
Variant CNetLayer::get_isSupportFix(const CallArgs&) {
    return Variant::Boolean(!FindModule(kModules[4]).empty());
}
// 1 when the office module is installed, else 0.
Variant CNetLayer::get_isSupportOffice(const CallArgs&) {
    return Variant::Long(FindModule(kModules[3]).empty() ? 0 : 1);
}

// Writes the text to the debug output with every "%" doubled.
Variant CNetLayer::OutDebugString(const CallArgs& args) {
    std::string text;
    for (char c : args.Text(0)) {
        text += c;
        if (c == '%') {
            text += '%';
        }
    }
    base::DebugOutput(text);
    return {};
}

// The local folder of one of the user's shares, or "".
Variant CNetLayer::GetLocalPathFromShareName(const CallArgs& args) {
    return Variant::String(platform::SharedFolder(args.Text(0)).value_or(""));
}

// Whether a network path (url, then filename when it is a text) names an entry: 1 when it
// does, else the kind code of the path (0 for servers that are not reached).
Variant CNetLayer::TestOpenNetFile(const CallArgs& args) {
    std::string path = args.Text(0);
    path = path.rfind("//", 0) == 0 ? path : (path.rfind('/', 0) == 0 ? "/" : "//") + path;
    if (args[1].IsText() && !args[1].TextValue().empty()) {
        path = base::WithTrailingSlash(path) + args[1].TextValue();
    }
    const std::optional<std::string> local = platform::LocalPathOfNetworkPath(path);
    if (!local) {
        return Variant::Long(0);
    }
    return Variant::Long(platform::GetFileKind(*local) == platform::FileKind::Missing ? 0 : 1);
}

// Removes a share through the installer module ("-sd \"name\"", waited for): true when it
// answers 1. Without the module the user is told it is missing.
Variant CNetLayer::DelShare(const CallArgs& args) {
    const std::string installer = FindModule(companion::kInstaller);
    if (installer.empty()) {
        platform::ShowMessage("删除共享的模块缺失,建议使用泽维助手下载缺失模块", "提示");
        return Variant::Boolean(false);
    }
    platform::RunRequest request;
    request.file = installer;
    request.parameters = "-sd \"" + args.Text(0) + "\"";
    request.showCommand = platform::kShowHide;
    request.wait = true;
    const platform::RunResult result = platform::RunProgram(request);
    return Variant::Boolean(result.started && result.exitCode == 1);
}

// Changes the access list of shareName (its folder part is the text up to its last "/"):
// basepath -1 grants the user, then everyone, full access (true when everyone's grant worked);
// -2 clears the list, grants everyone delete access (inherited) on the target and read and
// write on the folder part; another integer grants the user that access mask on the folder
// part.
Variant CNetLayer::AccessRights(const CallArgs& args) {
    using platform::Grantee;
    const std::string& target = args.Text(0);
    const size_t slash = target.find_last_of('/');
    const std::string folder =
        slash == std::string::npos ? target : (slash == 0 ? "/" : target.substr(0, slash));
    const std::optional<int64_t> mode = IntegerArgument(args[1]);
    if (!mode) {
        return Variant::Boolean(false);
    }
    constexpr int kAll = platform::kAccessRead | platform::kAccessWrite | platform::kAccessExecute;
    if (*mode == -1) {
        platform::GrantAccess(target, Grantee::CurrentUser, kAll);
        return Variant::Boolean(platform::GrantAccess(target, Grantee::Everyone, kAll));
    }
    if (*mode == -2) {
        platform::ClearAccess(target);
        const bool deleteGrant =
            platform::GrantAccess(target, Grantee::Everyone, platform::kAccessWrite, true);
        const bool folderGrant = platform::GrantAccess(
            folder, Grantee::Everyone,
            platform::kAccessRead | platform::kAccessWrite | platform::kAccessExecute);
        return Variant::Boolean(deleteGrant && folderGrant);
    }
    return Variant::Boolean(platform::GrantAccess(
        folder, Grantee::CurrentUser, platform::AccessBitsOfMask(static_cast<uint32_t>(*mode))));
}

}  // namespace zv::script
