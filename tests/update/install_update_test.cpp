/*
 * Checks InstallUpdate, which unpacks a zip archive into an install folder and then starts the
 * program, and SafeEntryPath, which decides whether an entry name stays inside that folder. The
 * fixture builds the folder with viewer/old.html and collects, instead of showing or running them,
 * the message boxes and program launches. WriteArchive builds test archives with minizip, marking
 * each entry name as UTF-8 or not. Good archives are checked file by file. Hostile, truncated or
 * absent ones must leave the folder as it was, show the failure message once per call and start
 * nothing.
 */
#include "update/install_update.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include "platform/file_system.h"
#include "testing/recording_message_box.h"
#include "testing/recording_runner.h"
#include "testing/temp_dir.h"

namespace zv::update {
namespace {

using testing::ReadFile;
using testing::WriteFile;

// The name is written byte for byte; with utf8Flag false the bytes are not marked as UTF-8, so the
// installer has to decode them some other way.
struct ArchiveEntry {
    std::string name;  // as stored
    std::string data;
    bool utf8Flag = true;
};

// ASSERT failures here only leave this helper; the calling test goes on. APPEND_STATUS_CREATE
// starts a new archive, so repeated calls on one path replace it.
void WriteArchive(const std::string& path, const std::vector<ArchiveEntry>& entries) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const ArchiveEntry& e : entries) {
        zip_fileinfo info{};
        // A negative window size gives raw deflate, the form zip entries store. The last flag
        // value 0x800 is the zip general-purpose bit that marks the name as UTF-8.
        ASSERT_EQ(
            zipOpenNewFileInZip4_64(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                    Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                    Z_DEFAULT_STRATEGY, nullptr, 0, 0, e.utf8Flag ? 0x800 : 0, 0),
            ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(zip, e.data.data(), static_cast<unsigned>(e.data.size())),
                  ZIP_OK);
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
}

class InstallUpdateTest : public ::testing::Test {
protected:
    // An old file in viewer lets the tests see whether installing replaces that folder or leaves
    // it untouched.
    InstallUpdateTest() {
        mkdir(target().c_str(), 0755);
        mkdir((target() + "/viewer").c_str(), 0755);
        WriteFile(target() + "/viewer/old.html", "old");
    }
    std::string target() const { return dir_ / "install"; }
    std::string archive() const { return dir_ / "update.zip"; }

    testing::TempDir dir_;
    testing::RecordingMessageBox messages_;
    testing::RecordingRunner runner_;
};

// The read-only readme must still be replaced. After an archive holding viewer/, old.html is gone.
// Backslash names become nested folders, and the flagless name is expected under its decoded name
// rather than its raw bytes.
TEST_F(InstallUpdateTest, ExtractsFoldersReplacesReadOnlyFilesAndStartsTheProgram) {
    WriteFile(target() + "/readme.txt", "old text");
    chmod((target() + "/readme.txt").c_str(), 0444);
    WriteArchive(archive(), {
                                {"viewer/", ""},
                                {"viewer/viewer.html", "<html>new</html>"},
                                {"lib\\deep\\x.so", std::string(10000, 'x')},
                                {"readme.txt", "new text"},
                                {"\xD6\xD0.txt", "gbk name", false},
                                {"泽维.txt", "utf8 name"},
                            });
    ASSERT_TRUE(InstallUpdate(archive(), target(), true));
    EXPECT_EQ(ReadFile(target() + "/viewer/viewer.html"), "<html>new</html>");
    EXPECT_EQ(ReadFile(target() + "/viewer/old.html"), "<missing>");
    EXPECT_EQ(ReadFile(target() + "/lib/deep/x.so"), std::string(10000, 'x'));
    EXPECT_EQ(ReadFile(target() + "/readme.txt"), "new text");
    EXPECT_EQ(ReadFile(target() + "/中.txt"), "gbk name");
    EXPECT_EQ(ReadFile(target() + "/泽维.txt"), "utf8 name");
    EXPECT_TRUE(messages_.shown().empty());
    // One launch of the installed zv: "-h" when the third argument is true, no parameters when
    // false. A trailing slash on the target changes nothing.
    ASSERT_EQ(runner_.runs().size(), 1u);
    EXPECT_EQ(runner_.runs()[0].file, target() + "/zv");
    EXPECT_EQ(runner_.runs()[0].parameters, "-h");

    ASSERT_TRUE(InstallUpdate(archive(), target() + "/", false));
    EXPECT_EQ(runner_.runs()[1].parameters, "");
}

TEST_F(InstallUpdateTest, MissingTargetFolderIsCreated) {
    WriteArchive(archive(), {{"a.txt", "a"}});
    // Two missing folder levels are made before extracting.
    ASSERT_TRUE(InstallUpdate(archive(), dir_ / "new/folder", true));
    EXPECT_EQ(ReadFile(dir_ / "new/folder/a.txt"), "a");
}

TEST_F(InstallUpdateTest, HostileOrBrokenArchivesChangeNothing) {
    const std::vector<std::vector<ArchiveEntry>> hostile = {
        {{"ok.txt", "x"}, {"../evil.txt", "x"}},
        {{"a/../../evil.txt", "x"}},
        {{"..\\evil.txt", "x"}},
        {{"/tmp/evil.txt", "x"}},
        {{"C:\\evil.txt", "x"}},
    };
    for (const auto& entries : hostile) {
        WriteArchive(archive(), entries);
        // The first archive puts ok.txt before the bad name, and ok.txt is still absent
        // afterwards, so every name is checked before anything is written.
        EXPECT_FALSE(InstallUpdate(archive(), target(), true)) << entries.back().name;
    }
    EXPECT_EQ(ReadFile(dir_ / "evil.txt"), "<missing>");
    EXPECT_EQ(ReadFile(target() + "/ok.txt"), "<missing>");

    // A truncated archive and a file that is no archive at all.
    WriteArchive(archive(), {{"big.bin", std::string(200000, 'b')}});
    const std::string whole = ReadFile(archive());
    // Half of a 200000-byte archive, so its end is missing.
    WriteFile(archive(), whole.substr(0, whole.size() / 2));
    EXPECT_FALSE(InstallUpdate(archive(), target(), true));
    WriteFile(archive(), "not a zip");
    EXPECT_FALSE(InstallUpdate(archive(), target(), true));
    EXPECT_FALSE(InstallUpdate(dir_ / "absent.zip", target(), true));

    EXPECT_EQ(ReadFile(target() + "/viewer/old.html"), "old");
    EXPECT_TRUE(runner_.runs().empty());
    const auto shown = messages_.shown();
    // One message per failed call: five hostile archives plus truncated, not a zip and absent
    // gives 8.
    ASSERT_EQ(shown.size(), hostile.size() + 3);
    EXPECT_EQ(shown[0].caption, "升级失败");
    EXPECT_EQ(shown[0].text, InstallFailureText());
    // rfind from position 0 returning 0 means the text starts with this prefix; the rest after it
    // is not checked.
    EXPECT_EQ(InstallFailureText().rfind(
                  "自动升级失败,请确认没有正在使用泽维程序\n或者您可以官网下载安装: ", 0),
              0u);
}

// Backslashes become slashes, and "." and empty parts are dropped, so "./" gives an empty but
// accepted path. ".." anywhere, a leading slash or backslash, a drive prefix and an empty name are
// refused.
TEST(SafeEntryPath, KeepsNamesInsideTheFolder) {
    const std::pair<const char*, const char*> cases[] = {
        {"a/b.txt", "a/b.txt"}, {"a\\b\\", "a/b/"},  {"./a//b", "a/b"}, {"./", ""},
        {"../x", nullptr},      {"a/../x", nullptr}, {"/x", nullptr},   {"\\x", nullptr},
        {"D:x", nullptr},       {"", nullptr},
    };
    for (const auto& [name, expected] : cases) {
        std::string relative;
        const bool ok = SafeEntryPath(name, relative);
        EXPECT_EQ(ok, expected != nullptr) << name;
        if (ok) {
            EXPECT_EQ(relative, expected) << name;
        }
    }
}

}  // namespace
}  // namespace zv::update
