// INetLayer: the page's file and folder toolbox (kinds, sizes, times, read-only state, copies,
// deletions, folder listings and fingerprints). Paths are the page's UTF-8 texts; devices, pipes
// and sockets are never opened in a way that could block the page.
#include <ctime>

#include "base/encoding.h"
#include "base/md5_text.h"
#include "base/strings.h"
#include "platform/file_system.h"
#include "platform/file_tree.h"
#include "platform/shares.h"
#include "script/dir_json.h"
#include "script/net_layer.h"

namespace zv::script {
namespace {

// Kind codes of a path: 0 missing (or a device), 1 file, 2 folder.
int32_t KindCode(const std::string& path) {
    switch (platform::GetFileKind(path)) {
        case platform::FileKind::Regular:
            return 1;
        case platform::FileKind::Directory:
            return 2;
        default:
            return 0;
    }
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// Collapses every run of slashes into one.
std::string CollapseSlashes(const std::string& path) {
    std::string out;
    for (char c : path) {
        if (c != '/' || out.empty() || out.back() != '/') {
            out += c;
        }
    }
    return out;
}

// The folder part of a path: up to its last slash (the path itself when there is none).
std::string ParentOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return {};
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// True when the path lies inside (or is) the folder.
bool IsInside(const std::string& path, const std::string& folder) {
    const std::string f = base::WithTrailingSlash(folder);
    return base::WithTrailingSlash(path).compare(0, f.size(), f) == 0;
}

bool Newer(const timespec& a, const timespec& b) {
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

}  // namespace

// The kind code of a path or a file address: "file://" prefixes are removed and backslashes
// read as separators; a missing path is tried once more with doubled separators collapsed.
Variant CNetLayer::ExistsFile(const CallArgs& args) {
    std::string path = args.Text(0);
    for (const char* prefix : {"file:////", "file:///", "file://"}) {
        if (path.rfind(prefix, 0) == 0) {
            path.erase(0, std::string_view(prefix).size() - 1);
            break;
        }
    }
    ReplaceAll(path, "\\", "/");
    int32_t kind = KindCode(path);
    if (kind == 0) {
        kind = KindCode(CollapseSlashes(path));
    }
    return Variant::Long(kind);
}

// True when the path is a folder; p2 is not used.
Variant CNetLayer::isDir(const CallArgs& args) {
    return Variant::Boolean(platform::GetFileKind(args.Text(0)) == platform::FileKind::Directory);
}

// The size of a file that can be opened for reading, else 0.
Variant CNetLayer::GetFileSize(const CallArgs& args) {
    return Variant::DecimalUnsigned(platform::OpenedFileSize(args.Text(0)).value_or(0));
}

// The last-write time as "%Y-%m-%d %H:%M:%S" in local time; false when the entry is missing.
Variant CNetLayer::GetFileTimeModify(const CallArgs& args) {
    const std::optional<timespec> modified = platform::ModifiedTime(args.Text(0));
    if (!modified) {
        return Variant::Boolean(false);
    }
    std::tm local{};
    localtime_r(&modified->tv_sec, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return Variant::String(text);
}

// 1 when file1 is newer or only file1 can be opened, 2 for file2, 0 when equal or neither.
Variant CNetLayer::CompareFileNewer(const CallArgs& args) {
    auto timeOf = [](const std::string& path) -> std::optional<timespec> {
        if (!platform::CanOpenForReading(path)) {
            return std::nullopt;
        }
        return platform::ModifiedTime(path);
    };
    const std::optional<timespec> a = timeOf(args.Text(0));
    const std::optional<timespec> b = timeOf(args.Text(1));
    if (a && b) {
        return Variant::Long(Newer(*a, *b) ? 1 : Newer(*b, *a) ? 2 : 0);
    }
    return Variant::Long(a ? 1 : b ? 2 : 0);
}

// 1 when the entry is read-only (no owner write permission), else 0.
Variant CNetLayer::isFileReadOnly(const CallArgs& args) {
    const std::string& path = args.Text(0);
    if (platform::GetFileKind(path) == platform::FileKind::Missing) {
        return Variant::Long(0);
    }
    return Variant::Long((platform::GetFileAttributes(path) & platform::kAttributeReadOnly) ? 1
                                                                                            : 0);
}

// flag 1 makes the entry read-only, any other value writable; gives no value.
Variant CNetLayer::SetFileReadonly(const CallArgs& args) {
    platform::SetReadOnly(args.Text(0), args[1].IntegerValue() == 1);
    return {};
}

// The total size of the files below the folder; 0 when it cannot be listed.
Variant CNetLayer::GetDirSize(const CallArgs& args) {
    return Variant::DecimalUnsigned(platform::FolderTreeSize(args.Text(0)).value_or(0));
}

// Creates every missing level of the folder; true when it exists afterwards.
Variant CNetLayer::JugeAndCreateDir(const CallArgs& args) {
    const std::string& path = args.Text(0);
    return Variant::Boolean(!path.empty() && platform::CreateDirectoryTree(path));
}

// -1 when the path is missing or not a folder, 0 for a folder.
Variant CNetLayer::TestDirPower(const CallArgs& args) {
    return Variant::Long(platform::GetFileKind(args.Text(0)) == platform::FileKind::Directory ? 0
                                                                                              : -1);
}

// Whether a folder (for a file, its folder) lets a sub-folder and a file be created and
// removed.
Variant CNetLayer::isDirCouldWrite(const CallArgs& args) {
    std::string path = args.Text(0);
    const platform::FileKind kind = platform::GetFileKind(path);
    if (kind == platform::FileKind::Missing) {
        return Variant::Boolean(false);
    }
    if (kind != platform::FileKind::Directory) {
        path = ParentOf(WithoutTrailingSlash(path));
    }
    return Variant::Boolean(platform::IsWritableFolder(path));
}

// Deletes a file (or link) or a whole folder tree; links are removed, never followed.
Variant CNetLayer::DelFileOrDir(const CallArgs& args) {
    const std::string path = WithoutTrailingSlash(args.Text(0));
    if (path.empty()) {
        return Variant::Boolean(false);
    }
    const bool isFolder =
        platform::GetFileKind(path) == platform::FileKind::Directory && !platform::IsLink(path);
    return Variant::Boolean(isFolder ? platform::RemoveTree(path)
                                     : platform::DeleteFileEntry(path));
}

// Empties the folder "temp" below the data folder, keeping entries whose names begin with ".".
// 1 when the folder could be listed.
Variant CNetLayer::EmptyDir(const CallArgs&) {
    const std::string folder = options_.dataDirectory + "temp/";
    std::vector<std::string> names;
    const bool listed = platform::ListFolder(folder, [&](const platform::WalkEntry& e) {
        if (e.name.front() != '.') {
            names.push_back(e.name);
        }
        return true;
    });
    for (const std::string& name : names) {
        platform::RemoveTree(folder + name);
    }
    return Variant::Long(listed ? 1 : 0);
}

// Copies a file (over an existing one) or a folder tree to desFile, creating its folder first;
// the same path counts as done. After a copy, a true boolean isDelete deletes the source file.
Variant CNetLayer::MoveFile(const CallArgs& args) {
    const std::string source = WithoutTrailingSlash(args.Text(0));
    const std::string target = WithoutTrailingSlash(args.Text(1));
    if (source.empty() || target.empty()) {
        return Variant::Boolean(false);
    }
    const std::string parent = ParentOf(target);
    if (!parent.empty()) {
        platform::CreateDirectoryTree(parent);
    }
    if (base::EqualsIgnoreCase(source, target)) {
        return Variant::Boolean(true);
    }
    const platform::FileKind kind = platform::GetFileKind(source);
    bool copied = false;
    if (kind == platform::FileKind::Regular) {
        copied = platform::CopyFileOver(source, target);
    } else if (kind == platform::FileKind::Directory && !platform::IsLink(source) &&
               !IsInside(target, source)) {
        copied = platform::CopyFolderTree(source, target);
    }
    if (!copied) {
        return Variant::Boolean(false);
    }
    if (args[2].type() == VT_BOOL && args[2].IntegerValue() != 0 &&
        kind == platform::FileKind::Regular) {
        platform::DeleteFileEntry(source);
    }
    return Variant::Boolean(true);
}

// The flat listing of a folder (see BuildDirJson): the text when the count stayed below the
// limit (or there is none), false when the limit was reached.
Variant CNetLayer::GetDirJson(const CallArgs& args) {
    DirJsonOptions options;
    if (args[1].type() == VT_BOOL) {
        options.recurse = args[1].IntegerValue() != 0;
    }
    if (args[2].type() == VT_I4 || args[2].type() == VT_I2 || args[2].type() == VT_INT) {
        options.limit = static_cast<int32_t>(args[2].IntegerValue());
    }
    if (args[3].IsText()) {
        options.filter = args[3].TextValue();
    }
    const std::string& folder = args.Text(0);
    if (platform::GetFileKind(folder) != platform::FileKind::Directory) {
        return Variant::String("");
    }
    const DirJsonResult result = BuildDirJson(folder, options);
    if (options.limit != -1 && result.limitReached) {
        return Variant::Boolean(false);
    }
    return Variant::String(result.text);
}

// The listing of a local folder or of a share. Shares are reached on this machine only (the
// user's published shares of 127.0.0.1, "localhost" or this host's name); other servers give
// the empty result.
Variant CNetLayer::GetFileListJson(const CallArgs& args) {
    const std::string& server = args.Text(0);
    std::string base;
    bool network = true;
    if (server.size() > 1 && platform::GetFileKind(server) == platform::FileKind::Directory) {
        base = server;
        network = false;
    } else if (server.empty()) {
        base = "//127.0.0.1/";
    } else if (server.rfind("//", 0) == 0) {
        base = server;
    } else {
        base = (server.front() == '/' ? "/" : "//") + server;
    }
    base = base::WithTrailingSlash(base);
    if (args[1].IsText() && !args[1].TextValue().empty()) {
        base += args[1].TextValue();
    } else if (network) {
        base += "vozida-office";
    }

    std::string folder = base;
    if (network) {
        const std::optional<std::string> local = platform::LocalPathOfNetworkPath(base);
        if (!local) {
            return Variant::String("");
        }
        folder = *local;
    }
    return Variant::String(BuildFileListJson(folder, base).value_or(""));
}

// The MD5 text of the argument in GB18030.
Variant CNetLayer::GetStrMD5(const CallArgs& args) {
    return Variant::String(base::Md5TextOf(base::Utf8ToGb18030(args.Text(0))));
}

// A fingerprint of a file's identity, not of its content: MD5 of the path (GB18030), attributes,
// last-write time words and size words as signed decimals, then at most the first 20 bytes of s
// (whole characters) when it is a text. A missing file gives the empty name and five zeros.
Variant CNetLayer::GetFileMD5(const CallArgs& args) {
    const std::string& path = args.Text(0);
    std::string text;
    if (platform::GetFileKind(path) == platform::FileKind::Missing) {
        text = "00000";
    } else {
        const platform::FileTimeWords time = platform::GetLastWriteTime(path);
        const uint64_t size = platform::GetFileSize(path);
        auto signedText = [](uint32_t word) { return std::to_string(static_cast<int32_t>(word)); };
        text = base::Utf8ToGb18030(path) +
               std::to_string(static_cast<int32_t>(platform::GetFileAttributes(path))) +
               signedText(time.high) + signedText(time.low) +
               signedText(static_cast<uint32_t>(size >> 32)) +
               signedText(static_cast<uint32_t>(size));
    }
    if (args[1].IsText()) {
        text += base::Gb18030Prefix(base::Utf8ToGb18030(args[1].TextValue()), 20);
    }
    return Variant::String(base::Md5TextOf(text));
}

}  // namespace zv::script
