#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zv::platform {

/// What a path names; a device is any entry that is neither a regular file nor a folder.
enum class FileKind { Missing, Regular, Directory, Device };

/// File attribute bits with their Windows values, where a number is shown or hashed.
inline constexpr uint32_t kAttributeReadOnly = 0x01;
inline constexpr uint32_t kAttributeDirectory = 0x10;
inline constexpr uint32_t kAttributeArchive = 0x20;

/// The last-write time as 100-ns ticks since 1601, split into its two 32-bit words.
struct FileTimeWords {
    uint32_t high = 0;
    uint32_t low = 0;
};

/// What the path names (symbolic links are followed).
FileKind GetFileKind(const std::string& path);

/// True when the path names a regular file (after links); devices, pipes and folders are not.
inline bool IsRegularFile(const std::string& path) {
    return GetFileKind(path) == FileKind::Regular;
}

/// Windows attribute bits of the entry (0 when it is missing).
uint32_t GetFileAttributes(const std::string& path);

/// Last-write time of the entry in FILETIME words (zeros when it is missing).
FileTimeWords GetLastWriteTime(const std::string& path);

/// Size of a regular file in bytes (0 when it is missing).
uint64_t GetFileSize(const std::string& path);

/// Creates one folder level; true when it was created or already is a folder.
bool CreateSingleDirectory(const std::string& path);

/// Creates the folder with all missing levels; true when it exists afterwards.
bool CreateDirectoryTree(const std::string& path);

/// The writability test: creating and removing a fresh sub-folder "zvtd<n>" and creating (new
/// only) and deleting a fresh file "zvtf<m>" in the folder all succeed.
bool IsWritableFolder(const std::string& folder);

/// Free bytes for an unprivileged user on the file system that holds the path.
uint64_t FreeSpace(const std::string& path);

/// Among the home folder and the user-writable local mounts, the one with most free space that
/// passes the writability test (the first found wins ties); the home folder when none does.
/// Ends in "/".
std::string FallbackSaveFolder();

/// Clears the read-only state of a file (gives the owner write permission); true on success.
bool ClearReadOnly(const std::string& path);

/// Deletes a file or a folder with everything in it; read-only entries are made writable first;
/// symbolic links are removed, never followed. True when nothing is left.
bool RemoveTree(const std::string& path);

/// Reads a whole file; false when it cannot be read.
bool ReadFileBytes(const std::string& path, std::string& bytes);

/// Replaces a file's content atomically (temporary file and rename); false on failure.
bool WriteFileAtomically(const std::string& path, const std::string& bytes);

}  // namespace zv::platform
