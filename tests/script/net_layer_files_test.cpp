// INetLayer's file toolbox on real files in a private folder: kinds, sizes, times, read-only
// state, links, devices and pipes, copies and deletions, listings and fingerprints.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "base/md5_text.h"
#include "script/net_layer.h"
#include "testing/temp_dir.h"

namespace zv::script {
namespace {

using testing::ReadFile;
using testing::WriteFile;

class NetLayerFilesTest : public ::testing::Test {
protected:
    // options_ is declared before net_, so it exists when the layer is made; dir_ comes last and
    // is filled in the body.
    NetLayerFilesTest()
        : options_(settings::Environment{home_.root() + "/zv/zv", home_.home() + "/.config",
                                         home_.home() + "/Downloads/", 13}),
          net_(std::make_shared<CNetLayer>(options_)) {
        dir_ = home_.root() + "/files";
        mkdir(dir_.c_str(), 0755);
    }

    // A failed invoke is reported with the method's name but does not stop the test; its value is
    // still returned and compared.
    Variant Call(const char* name, std::vector<Variant> args) {
        InvokeResult r = net_->InvokeByName(name, InvokeKind::Method, std::move(args));
        EXPECT_TRUE(r.ok()) << name;
        return r.value();
    }
    Variant Call1(const char* name, const std::string& path) {
        return Call(name, {Variant::String(path)});
    }
    std::string P(const std::string& name) const { return dir_ + "/" + name; }
    // Sets both the access and the modification time to whole seconds.
    static void SetTime(const std::string& path, time_t seconds) {
        const timeval times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(utimes(path.c_str(), times), 0);
    }

    testing::TempHome home_;
    settings::CFtsOption options_;
    DispatchPtr net_;
    std::string dir_;
};

TEST_F(NetLayerFilesTest, KindsSizesAndFlagsOfEveryKindOfEntry) {
    WriteFile(P("file.txt"), "hello");
    WriteFile(P("readonly.txt"), "abc");
    chmod(P("readonly.txt").c_str(), 0444);
    mkdir(P("folder").c_str(), 0755);
    mkfifo(P("fifo").c_str(), 0644);
    symlink(P("file.txt").c_str(), P("link").c_str());
    symlink(P("gone").c_str(), P("dangling").c_str());
    WriteFile(P("secret"), "xyz");
    chmod(P("secret").c_str(), 0);
    // Root can open the mode-0 file, so only root sees its three bytes.
    const bool root = geteuid() == 0;  // root opens anything

    // exists is 1 for a file and 2 for a folder; dirPower is -1 for anything that is not a folder
    // and 0 for a writable one.
    struct Case {
        std::string path;
        int32_t exists;
        bool isDir;
        uint64_t size;
        int32_t readOnly;
        int32_t dirPower;
    };
    // Pipes, devices, dangling links and missing paths all read as absent with size 0. A link to a
    // file reads as that file (size 5). The mode-0 file exists and is read-only because it has no
    // owner write bit, and its size reads as 0 unless root opens it. The 10000-character path and
    // the missing non-ASCII name must just give the absent answers.
    const Case cases[] = {
        {P("file.txt"), 1, false, 5, 0, -1},
        {P("readonly.txt"), 1, false, 3, 1, -1},
        {P("folder"), 2, true, 0, 0, 0},
        {P("folder/"), 2, true, 0, 0, 0},
        {P("fifo"), 0, false, 0, 0, -1},
        {"/dev/zero", 0, false, 0, 0, -1},
        {P("link"), 1, false, 5, 0, -1},
        {P("dangling"), 0, false, 0, 0, -1},
        {P("missing"), 0, false, 0, 0, -1},
        {P("secret"), 1, false, root ? 3u : 0u, 1, -1},
        {"", 0, false, 0, 0, -1},
        {"/" + std::string(10000, 'a'), 0, false, 0, 0, -1},
        {P("缺字\xF0\x9F\x98\x80"), 0, false, 0, 0, -1},
    };
    for (const Case& c : cases) {
        // The trace is cut to 80 characters so that the long path does not flood the output.
        SCOPED_TRACE(c.path.substr(0, 80));
        EXPECT_EQ(Call1("ExistsFile", c.path), Variant::Long(c.exists));
        EXPECT_EQ(Call1("isDir", c.path), Variant::Boolean(c.isDir));
        EXPECT_EQ(Call1("GetFileSize", c.path), Variant::DecimalUnsigned(c.size));
        EXPECT_EQ(Call1("isFileReadOnly", c.path), Variant::Long(c.readOnly));
        EXPECT_EQ(Call1("TestDirPower", c.path), Variant::Long(c.dirPower));
    }
}

TEST_F(NetLayerFilesTest, ExistsFileReadsFileAddressesAndDoubledSeparators) {
    WriteFile(P("a.txt"), "x");
    for (const std::string& text :
         {"file://" + P("a.txt"), "file:///" + P("a.txt"), dir_ + "//a.txt", dir_ + "\\a.txt"}) {
        EXPECT_EQ(Call1("ExistsFile", text), Variant::Long(1)) << text;
    }
}

TEST_F(NetLayerFilesTest, TimesAndComparisons) {
    WriteFile(P("old"), "1");
    WriteFile(P("new"), "2");
    WriteFile(P("same"), "3");
    SetTime(P("old"), 1000000000);
    SetTime(P("new"), 1700000000);
    SetTime(P("same"), 1000000000);
    // With TZ set to UTC, 1000000000 seconds formats as 2001-09-09 01:46:40 whatever the machine's
    // zone is.
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(Call1("GetFileTimeModify", P("old")), Variant::String("2001-09-09 01:46:40"));
    // A file that cannot be read gives false instead of a text.
    EXPECT_EQ(Call1("GetFileTimeModify", P("missing")), Variant::Boolean(false));

    struct Case {
        const char* a;
        const char* b;
        int32_t result;
    };
    // 1 means the first file is newer, 2 means the second is, and 0 means equal times. A missing
    // file counts as older than any existing one, and two missing files compare as equal.
    const Case cases[] = {{"new", "old", 1},     {"old", "new", 2},     {"old", "same", 0},
                          {"old", "missing", 1}, {"missing", "old", 2}, {"missing", "gone", 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(Call("CompareFileNewer", {Variant::String(P(c.a)), Variant::String(P(c.b))}),
                  Variant::Long(c.result))
            << c.a << " " << c.b;
    }
}

TEST_F(NetLayerFilesTest, SetFileReadonlyTogglesTheOwnerWriteBit) {
    WriteFile(P("f"), "x");
    struct stat st {};
    // 1 then 0 shows the bit is set and cleared again; the final 5 after a 1 shows that any flag
    // other than 1 clears it.
    for (int32_t flag : {1, 0, 1, 5}) {
        Call("SetFileReadonly", {Variant::String(P("f")), Variant::Long(flag)});
        ASSERT_EQ(stat(P("f").c_str(), &st), 0);
        EXPECT_EQ((st.st_mode & S_IWUSR) == 0, flag == 1) << flag;
    }
}

TEST_F(NetLayerFilesTest, FolderSizeCountsFilesBelowButNotThroughLinks) {
    mkdir(P("t").c_str(), 0755);
    mkdir(P("t/sub").c_str(), 0755);
    WriteFile(P("t/a"), "12345");
    WriteFile(P("t/sub/b"), "123");
    WriteFile(P("outside"), std::string(1000, 'x'));
    symlink(dir_.c_str(), P("t/loop").c_str());  // a link back up must not be walked
    mkfifo(P("t/pipe").c_str(), 0644);
    // 8 is a's 5 bytes plus sub/b's 3. The link back to dir_ would reach the 1000-byte outside
    // file if it were followed, and the pipe adds nothing.
    EXPECT_EQ(Call1("GetDirSize", P("t")), Variant::DecimalUnsigned(8));
    // A missing folder sizes as 0 and is not reported as an error.
    EXPECT_EQ(Call1("GetDirSize", P("missing")), Variant::DecimalUnsigned(0));
}

TEST_F(NetLayerFilesTest, CreateFoldersAndTestWritability) {
    // Missing middle folders are made as well.
    EXPECT_EQ(Call1("JugeAndCreateDir", P("x/y/z")), Variant::Boolean(true));
    EXPECT_EQ(Call1("TestDirPower", P("x/y/z")), Variant::Long(0));
    WriteFile(P("plain"), "");
    // Fails because a regular file lies in the way.
    EXPECT_EQ(Call1("JugeAndCreateDir", P("plain/sub")), Variant::Boolean(false));
    EXPECT_EQ(Call1("isDirCouldWrite", P("x")), Variant::Boolean(true));
    EXPECT_EQ(Call1("isDirCouldWrite", P("plain")), Variant::Boolean(true));  // its folder
    EXPECT_EQ(Call1("isDirCouldWrite", P("missing")), Variant::Boolean(false));
    mkdir(P("x/zvtd1").c_str(), 0755);  // taken names are skipped
    EXPECT_EQ(Call1("isDirCouldWrite", P("x")), Variant::Boolean(true));
    // Root ignores permission bits, so the read-only folder is checked only for other users;
    // putting 0755 back lets the temporary home be removed afterwards.
    if (geteuid() != 0) {
        chmod(P("x").c_str(), 0555);
        EXPECT_EQ(Call1("isDirCouldWrite", P("x")), Variant::Boolean(false));
        chmod(P("x").c_str(), 0755);
    }
}

TEST_F(NetLayerFilesTest, DeletionNeverFollowsLinksOutOfTheTree) {
    mkdir(P("keep").c_str(), 0755);
    WriteFile(P("keep/precious"), "p");
    mkdir(P("tree").c_str(), 0755);
    // A read-only subfolder and a read-only file check that deletion gets past permission bits.
    mkdir(P("tree/sub").c_str(), 0555);
    WriteFile(P("tree/ro"), "r");
    chmod(P("tree/ro").c_str(), 0444);
    symlink(P("keep").c_str(), P("tree/out").c_str());
    symlink(P("keep/precious").c_str(), P("tree/file-out").c_str());
    symlink(P("keep").c_str(), P("linkdir").c_str());
    WriteFile(P("single"), "s");
    chmod(P("single").c_str(), 0444);

    // Only the links inside tree are removed, never their targets; the last check confirms that
    // keep/precious survives.
    EXPECT_EQ(Call1("DelFileOrDir", P("tree")), Variant::Boolean(true));
    // Even with a trailing slash, which would otherwise name the target folder, only the link is
    // removed.
    EXPECT_EQ(Call1("DelFileOrDir", P("linkdir/")), Variant::Boolean(true));  // the link only
    EXPECT_EQ(Call1("DelFileOrDir", P("single")), Variant::Boolean(true));
    EXPECT_EQ(Call1("DelFileOrDir", P("missing")), Variant::Boolean(false));
    EXPECT_EQ(Call1("ExistsFile", P("tree")), Variant::Long(0));
    EXPECT_EQ(Call1("ExistsFile", P("linkdir")), Variant::Long(0));
    EXPECT_EQ(Call1("ExistsFile", P("single")), Variant::Long(0));
    EXPECT_EQ(ReadFile(P("keep/precious")), "p");
}

TEST_F(NetLayerFilesTest, EmptyDirClearsTheDataTempFolderButDotEntries) {
    const std::string temp = options_.dataDirectory + "temp/";
    // With no argument EmptyDir works on the temp folder inside the data folder; it returns 0
    // while that folder is missing and 1 once it has cleared it.
    EXPECT_EQ(Call("EmptyDir", {Variant::Missing()}), Variant::Long(0));
    mkdir(temp.c_str(), 0755);
    WriteFile(temp + "a.bmp", "a");
    WriteFile(temp + ".keep", "k");
    mkdir((temp + "sub").c_str(), 0755);
    WriteFile(temp + "sub/b", "b");
    // Files and subfolders with their contents are removed, but names that start with a dot are
    // kept.
    EXPECT_EQ(Call("EmptyDir", {Variant::Missing()}), Variant::Long(1));
    EXPECT_EQ(Call1("ExistsFile", temp + "a.bmp"), Variant::Long(0));
    EXPECT_EQ(Call1("ExistsFile", temp + "sub"), Variant::Long(0));
    EXPECT_EQ(Call1("ExistsFile", temp + ".keep"), Variant::Long(1));
}

TEST_F(NetLayerFilesTest, MoveFileCopiesFilesAndTreesAndDeletesOnlyWhenAsked) {
    WriteFile(P("src.txt"), "content");
    WriteFile(P("ro-target"), "old");
    chmod(P("ro-target").c_str(), 0444);
    mkdir(P("tree").c_str(), 0755);
    WriteFile(P("tree/inner"), "i");
    WriteFile(P("outside"), "o");
    symlink(P("outside").c_str(), P("tree/link").c_str());
    mkfifo(P("tree/pipe").c_str(), 0644);
    mkfifo(P("fifo").c_str(), 0644);
    auto move = [&](const std::string& a, const std::string& b, Variant del) {
        return Call("MoveFile", {Variant::String(a), Variant::String(b), del});
    };
    const Variant yes = Variant::Boolean(true);
    const Variant no = Variant::Long(1);  // only a boolean true deletes

    // Missing parent folders of the target are created; the source stays because del is not a
    // boolean true.
    EXPECT_EQ(move(P("src.txt"), P("new/deep/copy.txt"), no), Variant::Boolean(true));
    EXPECT_EQ(ReadFile(P("new/deep/copy.txt")), "content");
    EXPECT_EQ(ReadFile(P("src.txt")), "content");
    // A read-only target is overwritten and is no longer read-only afterwards.
    EXPECT_EQ(move(P("src.txt"), P("ro-target"), no), Variant::Boolean(true));
    EXPECT_EQ(ReadFile(P("ro-target")), "content");
    EXPECT_EQ(Call1("isFileReadOnly", P("ro-target")), Variant::Long(0));
    // Names that differ only in case count as the same path, so even with yes nothing is copied
    // and the source is not deleted.
    EXPECT_EQ(move(P("src.txt"), P("SRC.TXT"), yes), Variant::Boolean(true));  // same path
    EXPECT_EQ(ReadFile(P("src.txt")), "content");
    EXPECT_EQ(move(P("fifo"), P("f2"), yes), Variant::Boolean(false));  // never read a pipe
    EXPECT_EQ(move(P("missing"), P("m2"), yes), Variant::Boolean(false));
    // Copying a folder into itself is refused.
    EXPECT_EQ(move(P("tree"), P("tree/inside"), no), Variant::Boolean(false));

    // A folder copy skips pipes and remakes links as links with the same target.
    EXPECT_EQ(move(P("tree"), P("copy"), yes), Variant::Boolean(true));
    EXPECT_EQ(ReadFile(P("copy/inner")), "i");
    EXPECT_EQ(Call1("ExistsFile", P("copy/pipe")), Variant::Long(0));
    char target[512] = {};
    ASSERT_GT(readlink(P("copy/link").c_str(), target, sizeof target), 0);  // a link, not a copy
    EXPECT_EQ(std::string(target), P("outside"));
    EXPECT_EQ(Call1("ExistsFile", P("tree")), Variant::Long(2));  // folders are never deleted

    // For a plain file, yes deletes the source once the copy is made.
    EXPECT_EQ(move(P("src.txt"), P("moved.txt"), yes), Variant::Boolean(true));
    EXPECT_EQ(Call1("ExistsFile", P("src.txt")), Variant::Long(0));
    EXPECT_EQ(ReadFile(P("moved.txt")), "content");
}

TEST_F(NetLayerFilesTest, FingerprintFollowsTimeAndSizeOnly) {
    WriteFile(P("f"), "12345");
    SetTime(P("f"), 1600000000);
    // The salt defaults to Missing, which gives a different digest from an explicit "salt".
    auto md5 = [&](Variant s = Variant::Missing()) {
        return Call("GetFileMD5", {Variant::String(P("f")), s}).TextValue();
    };
    const std::string first = md5();
    EXPECT_EQ(md5(), first);
    WriteFile(P("f"), "54321");  // same size, same time: a copy under the same path
    SetTime(P("f"), 1600000000);
    // The contents changed but the size and time did not, so the fingerprint stays the same.
    EXPECT_EQ(md5(), first);
    SetTime(P("f"), 1600000001);
    const std::string touched = md5();
    EXPECT_NE(touched, first);
    WriteFile(P("f"), "123456");
    SetTime(P("f"), 1600000001);
    // One more byte changes the size words, so the fingerprint changes.
    EXPECT_NE(md5(), touched);
    EXPECT_NE(md5(Variant::String("salt")), md5());

    // The text hashed: path, attributes (archive), time words and size words as signed decimals.
    WriteFile(P("g"), "ab");
    SetTime(P("g"), 0);  // 116444736000000000 ticks: words 27111902 and -717324288
    // The two-byte file gives size words 0 and 2, written one after the other as "02".
    EXPECT_EQ(Call1("GetFileMD5", P("g")),
              Variant::String(base::Md5TextOf(P("g") + "32" + "27111902" + "-717324288" + "02")));
    // For a missing file the hashed text is five zeros without the path, followed by the salt cut
    // to its first 20 characters, so "KLMN" is dropped.
    EXPECT_EQ(Call("GetFileMD5",
                   {Variant::String(P("missing")), Variant::String("0123456789abcdefghijKLMN")}),
              Variant::String(base::Md5TextOf("00000"
                                              "0123456789abcdefghij")));
    // The expected digest is of two bytes, not of the three UTF-8 bytes of the character, so the
    // text is converted before it is hashed.
    EXPECT_EQ(Call1("GetStrMD5", "中"), Variant::String(base::Md5TextOf("\xD6\xD0")));
}

}  // namespace
}  // namespace zv::script
