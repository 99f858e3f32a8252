/*
 * Exercises CFtsOption, the settings object built from an Environment, together with SetConfig,
 * GetConfig, PutSavePath and ChangeSavePath. Each test gets a temporary home, a program folder
 * that already holds a viewer page, and a RecordingMessageBox so it can assert on any message
 * shown. Building the object reads or creates config.ini, chooses the data, save and page paths,
 * and applies the branding file found in the program folder. Tests usually build a second
 * CFtsOption from the same environment to see what was actually saved.
 */
#include "settings/fts_option.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/file_system.h"
#include "settings/branding_file.h"
#include "testing/recording_message_box.h"
#include "testing/temp_dir.h"

namespace zv::settings {
namespace {

using testing::ReadFile;
using testing::WriteFile;

// A program folder and a home folder of their own for every test.
class FtsOptionTest : public ::testing::Test {
protected:
    // The viewer page makes viewer/viewer.html the default pagePath; the page-path test deletes it
    // to reach the fallback.
    FtsOptionTest() {
        mkdir(programDir().c_str(), 0755);
        mkdir((programDir() + "viewer").c_str(), 0755);
        WriteFile(programDir() + "viewer/viewer.html", "<html></html>");
    }

    std::string programDir() const { return home_.root() + "/prog/"; }
    std::string downloads() const { return home_.home() + "/Downloads/"; }
    std::string dataDir() const { return home_.home() + "/.config/zv/data/"; }
    // The program path ends in "zv", so the base name is "zv" and the program folder is the folder
    // containing it.
    Environment env() const {
        return Environment{programDir() + "zv", home_.home() + "/.config", downloads(), 13};
    }

    testing::TempHome home_;
    testing::RecordingMessageBox messages_;
};

TEST_F(FtsOptionTest, FirstStartWritesTheNineKeys) {
    CFtsOption options(env());
    EXPECT_EQ(options.firstRun, 1);
    EXPECT_EQ(options.programBaseName, "zv");
    EXPECT_EQ(options.programDirectory, programDir());
    EXPECT_EQ(options.dataDirectory, dataDir());
    EXPECT_EQ(options.settingsFile, dataDir() + "config.ini");
    EXPECT_EQ(options.pagePath, programDir() + "viewer/viewer.html");
    EXPECT_EQ(options.saveDirectory, downloads());
    // The first start writes this exact text, sections and keys in this order, and shows no
    // message.
    EXPECT_EQ(ReadFile(options.settingsFile),
              "[client]\nclientport=8686\nHotKey=81\nNoTray=0\n"
              "[server]\nautorecv=1\nlongesttime=10\nserverport=8686\nsavedir=" +
                  downloads() + "\n[dll]\nisAnswer=1\n[current]\nDirTimeType=0\n");
    EXPECT_TRUE(messages_.shown().empty());

    // The second start finds the file, so firstRun is 0 and the written values are read back.
    CFtsOption again(env());
    EXPECT_EQ(again.firstRun, 0);
    EXPECT_EQ(again.port, 8686);
    EXPECT_EQ(again.HotKey, 81);
}

TEST_F(FtsOptionTest, ClientPortWinsOverServerPort) {
    struct Case {
        std::string server;
        std::string client;
        int port;
    };
    // clientport wins over serverport, a non-numeric clientport gives 0 and not the default, and
    // with neither key the port is 8686.
    const Case cases[] = {
        {"[server]\nserverport=9000\n", "", 9000},
        {"[server]\nserverport=9000\n", "[client]\nclientport=9100\n", 9100},
        {"", "[client]\nclientport=abc\n", 0},
        {"", "", 8686},
    };
    for (const Case& c : cases) {
        platform::CreateDirectoryTree(dataDir());
        WriteFile(dataDir() + "config.ini", c.server + c.client);
        CFtsOption options(env());
        EXPECT_EQ(options.port, c.port) << c.server << c.client;
        ASSERT_EQ(options.Save(), 1);
        const std::string text = ReadFile(options.settingsFile);
        const std::string expected = std::to_string(c.port);
        // Save writes the chosen port under both key names.
        EXPECT_NE(text.find("clientport=" + expected + "\n"), std::string::npos) << text;
        EXPECT_NE(text.find("serverport=" + expected + "\n"), std::string::npos) << text;
    }
}

TEST_F(FtsOptionTest, UnusableSaveFolderFallsBack) {
    const std::string fallback = platform::FallbackSaveFolder();
    // An empty path, a deep missing path and a drive-letter path all fall back to the same folder.
    for (const std::string savedir : {"", "/nonexistent-root-folder/a/b", "D:\\downloads\\"}) {
        platform::CreateDirectoryTree(dataDir());
        WriteFile(dataDir() + "config.ini", "[server]\nsavedir=" + savedir + "\n");
        CFtsOption options(env());
        EXPECT_EQ(options.saveDirectory, fallback) << savedir;
    }
    // A folder that is missing but can be made one level deep is created.
    WriteFile(dataDir() + "config.ini", "[server]\nsavedir=" + home_.home() + "/recv\n");
    CFtsOption options(env());
    // A trailing slash is added to the chosen folder.
    EXPECT_EQ(options.saveDirectory, home_.home() + "/recv/");
    EXPECT_EQ(platform::GetFileKind(options.saveDirectory), platform::FileKind::Directory);
}

TEST_F(FtsOptionTest, GarbageSettingsFileGivesDefaultsOrZero) {
    platform::CreateDirectoryTree(dataDir());
    // The explicit length keeps the embedded NUL byte; 100000 more bytes follow it.
    static const char kGarbage[] = "\x00\xFF[client\n==\n[server]\nautorecv=\n";
    WriteFile(dataDir() + "config.ini",
              std::string(kGarbage, sizeof kGarbage - 1) + std::string(100000, 'x'));
    CFtsOption options(env());
    // The file exists, so this is not a first run; the empty autorecv reads as 0 while the absent
    // keys take their defaults.
    EXPECT_EQ(options.firstRun, 0);
    EXPECT_EQ(options.autorecv, 0);
    EXPECT_EQ(options.longesttime, 10);
    EXPECT_EQ(options.port, 8686);
}

TEST_F(FtsOptionTest, IntegerAndTextReadLimits) {
    CFtsOption options(env());
    options.WriteText("dll", "n", "12345678901234");
    // Only the first ten digits are read: "12345678901234" gives 1234567890. An absent key returns
    // the given default.
    EXPECT_EQ(options.ReadInt("dll", "n", 5), 1234567890);
    EXPECT_EQ(options.ReadInt("dll", "absent", -7), -7);
    options.WriteText("", "long", std::string(300, 'y'));
    // A text written under the empty section name is read back from [dll], cut to 260 characters.
    EXPECT_EQ(options.ReadText("dll", "long"), std::string(260, 'y'));
    EXPECT_EQ(options.ReadText("dll", "absent"), "");
}

TEST_F(FtsOptionTest, PortableDataFolderNeedsItsSettingsFile) {
    mkdir((programDir() + "data").c_str(), 0755);
    // A data folder beside the program is used only once it holds config.ini, as the next start
    // shows.
    EXPECT_EQ(CFtsOption(env()).dataDirectory, dataDir());
    WriteFile(programDir() + "data/config.ini", "[client]\nclientport=7000\n");
    CFtsOption portable(env());
    EXPECT_EQ(portable.dataDirectory, programDir() + "data/");
    EXPECT_EQ(portable.port, 7000);
}

TEST_F(FtsOptionTest, DataFolderThatCannotBeMade) {
    // The configuration folder is a file, so nothing can be created below it.
    WriteFile(home_.root() + "/blocked", "");
    // userConfigDir points at a plain file, so no folder can be created below it.
    Environment e = env();
    e.userConfigDir = home_.root() + "/blocked";
    CFtsOption options(e);
    // This failure shows one message box with this text and the caption "Error", and Save then
    // returns 0.
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].text, "无权限建立配置文件,目录不可写");
    EXPECT_EQ(messages_.shown()[0].caption, "Error");
    EXPECT_EQ(options.Save(), 0);
}

TEST_F(FtsOptionTest, PagePathFollowsEditionAndFallsBack) {
    ::unlink((programDir() + "viewer/viewer.html").c_str());
    // Without the viewer page the path falls back to clt/index.html; with branding edition 2 it
    // becomes viewer-2/viewer.html, even though that folder was never created.
    EXPECT_EQ(CFtsOption(env()).pagePath, programDir() + "clt/index.html");
    ASSERT_TRUE(WriteBrandingFile(programDir() + "config.ini", "", 2, "t"));
    EXPECT_EQ(CFtsOption(env()).pagePath, programDir() + "viewer-2/viewer.html");
}

TEST_F(FtsOptionTest, BrandingFileSetsNameEditionAndTitle) {
    const std::string longTitle(70, 'T');
    ASSERT_TRUE(WriteBrandingFile(programDir() + "config.ini", std::string(60, 'C'), 5, longTitle));
    CFtsOption options(env());
    // A 60-byte company is cut to 49 bytes and a 70-byte title to 59.
    EXPECT_EQ(options.companyName, std::string(49, 'C'));
    EXPECT_EQ(options.editionNumber, 5);
    EXPECT_EQ(options.title, std::string(59, 'T'));
    EXPECT_FALSE(options.exitRequested);

    // A company field of 100 bytes or more throws the whole file away.
    ASSERT_TRUE(WriteBrandingFile(programDir() + "config.ini", std::string(100, 'C'), 5, "x"));
    CFtsOption ignored(env());
    // After a rejected file, company, edition and title all keep their defaults.
    EXPECT_EQ(ignored.companyName, "");
    EXPECT_EQ(ignored.editionNumber, 1);
    EXPECT_EQ(ignored.title, "泽维办公 - {1} 标配版 让办公清晰起来");

    ASSERT_TRUE(WriteBrandingFile(programDir() + "config.ini", "c", 0, "x"));
    // Edition 0 requests an exit without showing any message.
    EXPECT_TRUE(CFtsOption(env()).exitRequested);
    EXPECT_TRUE(messages_.shown().empty());

    WriteFile(programDir() + "config.ini", "ZVBRAND1 short");
    // A file with the header but too short counts as corrupt: the edition stays 1 and one message
    // is shown.
    CFtsOption corrupt(env());
    EXPECT_EQ(corrupt.editionNumber, 1);
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].text, "配置文件初始化错误！");
}

TEST_F(FtsOptionTest, SetConfigAndGetConfig) {
    CFtsOption options(env());
    using Kind = ConfigArgument::Kind;
    using Result = SetConfigResult::Kind;

    // Named keys: the value is stored and saved; the argument comes back.
    EXPECT_EQ(SetConfig(options, "sPort", {Kind::Integer32, "", 9001}).kind, Result::Argument);
    EXPECT_EQ(options.port, 9001);
    // The text "0" is parsed before it is stored in autorecv.
    EXPECT_EQ(SetConfig(options, "isMoreSaveDir", {Kind::Text, "0", 0}).kind, Result::Argument);
    EXPECT_EQ(options.autorecv, 0);
    EXPECT_EQ(SetConfig(options, "isAnswer", {Kind::Boolean, "", -1}).kind, Result::Argument);
    EXPECT_EQ(options.isAnswer, -1);
    EXPECT_EQ(CFtsOption(env()).port, 9001);

    // DirTimeType parses text and returns the new value.
    const SetConfigResult dir = SetConfig(options, "DirTimeType", {Kind::Text, "3", 0});
    EXPECT_EQ(dir.kind, Result::Integer);
    EXPECT_EQ(dir.integer, 3);
    EXPECT_EQ(std::get<int32_t>(GetConfig(options, "DirTimeType")), 3);

    // Omitted value: the current value, nothing written.
    const std::string before = ReadFile(options.settingsFile);
    // Without a value, a named key returns its current value and a free name returns Nothing;
    // neither writes to the file.
    const SetConfigResult current = SetConfig(options, "cPort", {});
    EXPECT_EQ(current.kind, Result::Integer);
    EXPECT_EQ(current.integer, 9001);
    EXPECT_EQ(SetConfig(options, "free", {}).kind, Result::Nothing);
    EXPECT_EQ(ReadFile(options.settingsFile), before);

    // Free values under [dll]: texts as they are, integers and booleans as decimal text.
    EXPECT_EQ(SetConfig(options, "flag", {Kind::Boolean, "", -1}).kind, Result::Nothing);
    EXPECT_EQ(std::get<std::string>(GetConfig(options, "flag")), "-1");
    SetConfig(options, "name", {Kind::Text, "泽维 x", 0});
    EXPECT_EQ(std::get<std::string>(GetConfig(options, "name")), "泽维 x");
    SetConfig(options, "small", {Kind::Integer16, "", -5});
    EXPECT_EQ(std::get<std::string>(GetConfig(options, "small")), "-5");
    SetConfig(options, "other", {Kind::Other, "", 7});
    EXPECT_EQ(std::get<std::string>(GetConfig(options, "other")), "");
    // Names are case-sensitive: "sport" is a free value.
    SetConfig(options, "sport", {Kind::Integer32, "", 1});
    // The lower-case "sport" is stored as a free value, so the port stays 9001.
    EXPECT_EQ(options.port, 9001);
    EXPECT_EQ(std::get<std::string>(GetConfig(options, "sport")), "1");
}

TEST_F(FtsOptionTest, SavePathAddsTheSlash) {
    CFtsOption options(env());
    const std::string folder = home_.home() + "/inbox";
    // PutSavePath adds the slash and saves the folder; an empty path is refused and leaves the
    // folder as it was.
    EXPECT_TRUE(PutSavePath(options, folder));
    EXPECT_EQ(options.saveDirectory, folder + "/");
    EXPECT_EQ(CFtsOption(env()).saveDirectory, folder + "/");
    EXPECT_FALSE(PutSavePath(options, ""));
    EXPECT_EQ(options.saveDirectory, folder + "/");
}

// A save folder the user chooses is checked before it is taken: a refused one changes nothing
// and says why; a new folder several levels deep is created and still there after a restart.
TEST_F(FtsOptionTest, ChangeSavePathRefusesWithAReasonAndKeepsANewNestedFolder) {
    CFtsOption options(env());
    const std::string before = options.saveDirectory;
    WriteFile(home_.home() + "/a-file", "x");
    // A path of blanks counts as empty, and a path not starting with / is refused. A file where a
    // folder is expected, whether at the end of the path or part way along, is refused with its
    // own reason.
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"", "保存目录不能为空"},
        {"   ", "保存目录不能为空"},
        {"recv", "保存目录必须是完整路径 (以 / 开头): recv"},
        {"./recv/x", "保存目录必须是完整路径 (以 / 开头): ./recv/x"},
        {home_.home() + "/a-file/", home_.home() + "/a-file 不是目录"},
        {home_.home() + "/a-file/sub/dir",
         "无法建立目录 " + home_.home() + "/a-file/sub/dir: 路径中有一段是文件"},
    };
    for (const auto& [folder, reason] : refused) {
        EXPECT_EQ(ChangeSavePath(options, folder), reason) << folder;
        // PutSavePath refuses the same paths and returns false.
        EXPECT_FALSE(PutSavePath(options, folder)) << folder;
        EXPECT_EQ(options.saveDirectory, before);
    }
    // A refused path must not reach the settings file either.
    EXPECT_EQ(CFtsOption(env()).saveDirectory, before) << "a refused folder was saved";

    const std::string nested = home_.home() + "/new/deeper/inbox";
    // An empty reason means the folder was accepted; every missing level is created and the choice
    // is saved.
    EXPECT_EQ(ChangeSavePath(options, nested), "");
    EXPECT_EQ(options.saveDirectory, nested + "/");
    EXPECT_EQ(platform::GetFileKind(nested), platform::FileKind::Directory);
    EXPECT_EQ(CFtsOption(env()).saveDirectory, nested + "/");
    // The old member takes the same checks: a new nested folder is kept, a relative one not.
    EXPECT_TRUE(PutSavePath(options, home_.home() + "/other/level"));
    EXPECT_EQ(CFtsOption(env()).saveDirectory, home_.home() + "/other/level/");
    // A relative path is refused and the saved folder stays as it was.
    EXPECT_FALSE(PutSavePath(options, "relative"));
    EXPECT_EQ(CFtsOption(env()).saveDirectory, home_.home() + "/other/level/");
}

}  // namespace
}  // namespace zv::settings
