// The folder listings of INetLayer byte for byte: the flat walk with its options and limits,
// the nested form and the share listing of a local folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "script/dir_json.h"
#include "script/net_layer.h"
#include "testing/temp_dir.h"

namespace zv::script {
namespace {

using testing::WriteFile;

class NetLayerListingTest : public ::testing::Test {
protected:
    NetLayerListingTest()
        : options_(settings::Environment{home_.root() + "/zv/zv", home_.home() + "/.config",
                                         home_.home() + "/Downloads/", 13}),
          net_(std::make_shared<CNetLayer>(options_)),
          dir_(home_.root() + "/L") {
        // The tree: files of 3, 5 and 1 bytes at the top and a 2-byte file in sub, 11 bytes over
        // four files; empty and sub are the two folders.
        mkdir(dir_.c_str(), 0755);
        WriteFile(dir_ + "/a.txt", "abc");
        WriteFile(dir_ + "/b.DOC", "12345");
        mkdir((dir_ + "/empty").c_str(), 0755);
        WriteFile(dir_ + "/q\"uote.txt", "1");
        mkdir((dir_ + "/sub").c_str(), 0755);
        WriteFile(dir_ + "/sub/c.txt", "12");
        mkfifo((dir_ + "/sub/pipe").c_str(), 0644);  // neither file nor folder: not listed
    }

    // The arguments are the path, p1 (a recurse flag), p2 (an entry limit) and an extension
    // filter; Missing leaves each at its default.
    Variant DirJson(const std::string& path, Variant p1, Variant p2, Variant ext) {
        InvokeResult r = net_->InvokeByName("GetDirJson", InvokeKind::Method,
                                            {Variant::String(path), p1, p2, ext});
        EXPECT_TRUE(r.ok());
        return r.value();
    }

    testing::TempHome home_;
    settings::CFtsOption options_;
    DispatchPtr net_;
    std::string dir_;
};

TEST_F(NetLayerListingTest, FlatListingWithItsOptions) {
    const std::string d = dir_;
    const Variant none = Variant::Missing();
    // The full listing: paths in name order with the quote escaped as \"; f and n are quoted keys
    // while fsize, fnum and dnum are not.
    const std::string all = "{\"f\":[\"" + d + "/a.txt\",\"" + d + "/b.DOC\",\"" + d +
                            "/q\\\"uote.txt\",\"" + d + "/sub/c.txt\"],\"n\":\"" + d +
                            "\",fsize:11,fnum:4,dnum:2}";
    struct Case {
        const char* what;
        std::string path;
        Variant p1, p2, ext;
        Variant result;
    };
    // The limit counts files and folders together: 6 entries fail at a limit of 6 and pass at 7,
    // so reaching the limit already fails, and -1 removes it. Without recursion only the top files
    // count (3+5+1 = 9) and dnum is 0. The filter keeps the 3+1+2 bytes of .txt files but still
    // counts both folders; it ignores case and a leading dot, and *.* matches everything. An empty
    // folder, a missing one and a plain file all give empty text.
    const Case cases[] = {
        {"defaults", d, none, none, none, Variant::String(all)},
        {"no limit", d, none, Variant::Long(-1), none, Variant::String(all)},
        {"limit just above the count", d, none, Variant::Long(7), none, Variant::String(all)},
        {"limit reached (4 files and 2 folders)", d, none, Variant::Long(6), none,
         Variant::Boolean(false)},
        {"limit 1", d, none, Variant::Long(1), none, Variant::Boolean(false)},
        {"not recursing", d, Variant::Boolean(false), none, none,
         Variant::String("{\"f\":[\"" + d + "/a.txt\",\"" + d + "/b.DOC\",\"" + d +
                         "/q\\\"uote.txt\"],\"n\":\"" + d + "\",fsize:9,fnum:3,dnum:0}")},
        {"filter", d, none, none, Variant::String("txt"),
         Variant::String("{\"f\":[\"" + d + "/a.txt\",\"" + d + "/q\\\"uote.txt\",\"" + d +
                         "/sub/c.txt\"],\"n\":\"" + d + "\",fsize:6,fnum:3,dnum:2}")},
        {"filter ignores case", d, Variant::Boolean(false), none, Variant::String(".doc"),
         Variant::String("{\"f\":[\"" + d + "/b.DOC\"],\"n\":\"" + d +
                         "\",fsize:5,fnum:1,dnum:0}")},
        {"star filter", d, none, none, Variant::String("*.*"), Variant::String(all)},
        {"nothing counted", d + "/empty", none, none, none, Variant::String("")},
        {"missing folder", d + "/missing", none, none, none, Variant::String("")},
        {"a file", d + "/a.txt", none, none, none, Variant::String("")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DirJson(c.path, c.p1, c.p2, c.ext), c.result) << c.what;
    }
}

TEST_F(NetLayerListingTest, LimitOfAThousandAndHugeFolders) {
    // In memory where the machine has it: a hundred thousand entries on a disk take seconds.
    const bool memory = access("/dev/shm", W_OK) == 0;
    // mkdtemp replaces the Xs in place; if it fails or /dev/shm is not writable, a folder in the
    // temporary home is used instead.
    char pattern[] = "/dev/shm/zvbig-XXXXXX";
    const std::string big =
        memory && mkdtemp(pattern) != nullptr ? std::string(pattern) : home_.root() + "/big";
    mkdir(big.c_str(), 0755);
    auto create = [&](int from, int to) {
        for (int i = from; i < to; ++i)
            close(open((big + "/" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC,
                       0644));
    };
    create(0, 1000);
    // A thousand files already reach the default limit, while -1 lists them all.
    EXPECT_EQ(DirJson(big, Variant::Missing(), Variant::Missing(), Variant::Missing()),
              Variant::Boolean(false));
    const Variant whole = DirJson(big, Variant::Missing(), Variant::Long(-1), Variant::Missing());
    ASSERT_TRUE(whole.IsText());
    EXPECT_NE(whole.TextValue().find("fsize:0,fnum:1000,dnum:0}"), std::string::npos);

    // A folder far beyond the limit stops the walk at the limit.
    create(1000, 100000);
    DirJsonOptions options;
    // BuildDirJson is called directly with default options: the walk reports limitReached and
    // leaves the text empty.
    const DirJsonResult result = BuildDirJson(big, options);
    EXPECT_TRUE(result.limitReached);
    EXPECT_EQ(result.text, "");
    EXPECT_EQ(DirJson(big, Variant::Missing(), Variant::Long(50000), Variant::Missing()),
              Variant::Boolean(false));
    // Removed by hand because a folder under /dev/shm lies outside the temporary home.
    platform::RemoveTree(big);
}

TEST_F(NetLayerListingTest, NestedForm) {
    // Only names are given, sorted; folders carry an f array (empty for an empty folder), the pipe
    // is left out and there are no outer brackets.
    EXPECT_EQ(BuildNestedDirJson(dir_, {}),
              "{n:\"a.txt\"},{n:\"b.DOC\"},{n:\"empty\",f:[]},{n:\"q\\\"uote.txt\"},"
              "{n:\"sub\",f:[{n:\"c.txt\"}]}");
}

TEST_F(NetLayerListingTest, ShareListingOfLocalFolders) {
    setenv("TZ", "UTC", 1);
    tzset();
    const std::string e = home_.root() + "/E";
    mkdir(e.c_str(), 0755);
    auto list = [&](const std::string& server, Variant base) {
        return net_
            ->InvokeByName("GetFileListJson", InvokeKind::Method, {Variant::String(server), base})
            .value();
    };
    // An empty folder still gives its basepath, with a trailing slash added.
    EXPECT_EQ(list(e, Variant::Missing()), Variant::String("{basepath:\"" + e + "/\",files:[]}"));

    WriteFile(e + "/f\\1", "1234");
    mkdir((e + "/d").c_str(), 0755);
    const timeval when[2] = {{1000000000, 0}, {1000000000, 0}};
    utimes((e + "/f\\1").c_str(), when);
    utimes((e + "/d").c_str(), when);
    // A trailing slash is not doubled and an empty base acts like none; folders get isDir:1 and
    // size 0, files get no isDir, and times use the long UTC form.
    EXPECT_EQ(list(e + "/", Variant::String("")),
              Variant::String("{basepath:\"" + e + "/\",files:[" +
                              "{filename:\"d\",size:0,lasttime:\"Sunday, September 9, 2001 "
                              "01:46:40\",isDir:1}," +
                              "{filename:\"f\\\\1\",size:4,lasttime:\"Sunday, September 9, 2001 "
                              "01:46:40\"}]}"));
    // The base is joined under the server path, and in that case the basepath has no trailing
    // slash.
    EXPECT_EQ(list(home_.root(), Variant::String("E")),
              Variant::String("{basepath:\"" + home_.root() + "/E\",files:[" +
                              "{filename:\"d\",size:0,lasttime:\"Sunday, September 9, 2001 "
                              "01:46:40\",isDir:1}," +
                              "{filename:\"f\\\\1\",size:4,lasttime:\"Sunday, September 9, 2001 "
                              "01:46:40\"}]}"));
    // Other servers are not reached; a folder that cannot be listed gives the empty result.
    EXPECT_EQ(list("fileserver", Variant::Missing()), Variant::String(""));
    EXPECT_EQ(list(e + "/missing", Variant::Missing()), Variant::String(""));
}

}  // namespace
}  // namespace zv::script
