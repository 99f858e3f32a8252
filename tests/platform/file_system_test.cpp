/*
 * Tests the file-system helpers in temporary folders. IsWritableFolder probes by creating and then
 * removing its own files. RemoveTree deletes a tree, including its read-only parts and its
 * symbolic links, without following those links. GetLastWriteTime turns a modification time into
 * two 32-bit words of 100-nanosecond ticks since 1601. FallbackSaveFolder yields a usable folder
 * inside a temporary home, and GetFileKind is the existence check used throughout.
 */
#include "platform/file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include "testing/temp_dir.h"

namespace zv::platform {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

TEST(FileSystemTest, IsWritableFolderLeavesNothingBehind) {
    TempDir dir;
    // The probe names already taken make the test pick the next free ones.
    ASSERT_EQ(mkdir((dir / "zvtd1").c_str(), 0700), 0);
    WriteFile(dir / "zvtf1", "mine");
    EXPECT_TRUE(IsWritableFolder(dir.path()));
    EXPECT_TRUE(IsWritableFolder(dir.path() + "/"));
    EXPECT_EQ(ReadFile(dir / "zvtf1"), "mine");
    // The next free names after the taken ones, zvtd2 and zvtf2, must not exist afterwards, which
    // shows the probe removed what it created.
    EXPECT_EQ(GetFileKind(dir / "zvtd2"), FileKind::Missing);
    EXPECT_EQ(GetFileKind(dir / "zvtf2"), FileKind::Missing);

    EXPECT_FALSE(IsWritableFolder(dir / "missing"));
    EXPECT_FALSE(IsWritableFolder(dir / "zvtf1")) << "a file is no folder";
    // Root passes permission checks whatever the mode bits, so the read-only case is only tested
    // for other users.
    if (geteuid() != 0) {
        ASSERT_EQ(mkdir((dir / "ro").c_str(), 0500), 0);
        EXPECT_FALSE(IsWritableFolder(dir / "ro"));
    }
}

TEST(FileSystemTest, RemoveTreeRemovesLinksButNeverWhatTheyPointTo) {
    TempDir outside;
    WriteFile(outside / "precious.txt", "keep me");
    ASSERT_EQ(mkdir((outside / "precious_dir").c_str(), 0700), 0);
    WriteFile(outside / "precious_dir/inner.txt", "keep me too");

    TempDir dir;
    const std::string tree = dir / "tree";
    ASSERT_TRUE(CreateDirectoryTree(tree + "/a/b"));
    WriteFile(tree + "/a/b/readonly.txt", "x");
    ASSERT_EQ(chmod((tree + "/a/b/readonly.txt").c_str(), 0444), 0);
    // Entries cannot be unlinked from a 0555 folder, so the removal below only succeeds if
    // RemoveTree handles the folder's permissions.
    ASSERT_EQ(chmod((tree + "/a/b").c_str(), 0555), 0);  // a read-only folder too
    ASSERT_EQ(symlink((outside / "precious.txt").c_str(), (tree + "/file_link").c_str()), 0);
    ASSERT_EQ(symlink((outside / "precious_dir").c_str(), (tree + "/a/dir_link").c_str()), 0);
    ASSERT_EQ(symlink("/nonexistent/dangling", (tree + "/dangling").c_str()), 0);

    // A trailing slash on the path is accepted. The precious files checked afterwards show that
    // neither the file link nor the folder link was followed.
    EXPECT_TRUE(RemoveTree(tree + "/"));
    EXPECT_EQ(GetFileKind(tree), FileKind::Missing);
    EXPECT_EQ(ReadFile(outside / "precious.txt"), "keep me");
    EXPECT_EQ(ReadFile(outside / "precious_dir/inner.txt"), "keep me too");

    // A link given as the tree itself is removed as a link.
    ASSERT_EQ(symlink((outside / "precious_dir").c_str(), (dir / "top_link").c_str()), 0);
    EXPECT_TRUE(RemoveTree(dir / "top_link"));
    EXPECT_EQ(ReadFile(outside / "precious_dir/inner.txt"), "keep me too");

    WriteFile(dir / "single", "x");
    EXPECT_TRUE(RemoveTree(dir / "single"));
    // A path that does not exist counts as already removed.
    EXPECT_TRUE(RemoveTree(dir / "never_there"));
}

TEST(FileSystemTest, LastWriteTimeIsTicksSince1601) {
    TempDir dir;
    const std::string file = dir / "f";
    WriteFile(file, "x");
    const struct {
        time_t mtime;
        uint64_t ticks;
    } kCases[] = {
        {0, 116444736000000000ULL},  // 1970-01-01
        {1, 116444736010000000ULL},  // one second later
        {1700000000, 116444736000000000ULL + 17000000000000000ULL},
    };
    for (const auto& c : kCases) {
        const utimbuf times{c.mtime, c.mtime};
        ASSERT_EQ(utime(file.c_str(), &times), 0);
        const FileTimeWords words = GetLastWriteTime(file);
        // high and low are the upper and lower 32 bits of the tick count.
        EXPECT_EQ(words.high, static_cast<uint32_t>(c.ticks >> 32)) << c.mtime;
        EXPECT_EQ(words.low, static_cast<uint32_t>(c.ticks)) << c.mtime;
    }
    // A file that cannot be examined gives zero in both words.
    const FileTimeWords missing = GetLastWriteTime(dir / "missing");
    EXPECT_EQ(missing.high, 0u);
    EXPECT_EQ(missing.low, 0u);
}

TEST(FileSystemTest, FallbackSaveFolderIsAnExistingFolderWithSlash) {
    testing::TempHome home;
    const std::string folder = FallbackSaveFolder();
    ASSERT_FALSE(folder.empty());
    // The result always ends in a slash.
    EXPECT_EQ(folder.back(), '/');
    EXPECT_EQ(GetFileKind(folder), FileKind::Directory);
    EXPECT_TRUE(IsWritableFolder(folder));
}

}  // namespace
}  // namespace zv::platform
