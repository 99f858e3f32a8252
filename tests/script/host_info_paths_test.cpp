// IHostInfo's folders, figures and file routines.
#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <regex>

#include "base/encoding.h"
#include "host_info_fixture.h"
#include "platform/file_system.h"

namespace zv::script {
namespace {

using HostInfoPathsTest = HostInfoFixture;

constexpr const char* kChineseUtf8 = "中文";
constexpr const char* kChineseGbk = "\xd6\xd0\xce\xc4";

// Sets an environment variable for the lifetime of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST_F(HostInfoPathsTest, FoldersAndFigures) {
    options_.companyName = "泽维";
    EXPECT_EQ(Get("exePath").TextValue(), home_.root() + "/");
    EXPECT_EQ(Get("dataPath").TextValue(), options_.dataDirectory);
    EXPECT_EQ(Get("VerCompanyName").TextValue(), "泽维");
    EXPECT_EQ(Get("sVer").TextValue(), "2.0");
    EXPECT_TRUE(std::regex_match(Get("SC").TextValue(), std::regex("[01]13_6")))
        << Get("SC").TextValue();
    EXPECT_FALSE(Get("ComputerName").TextValue().empty());
    EXPECT_EQ(Get("mydocPath").TextValue(), home_.home() + "/Documents/");

    const std::pair<int, const char*> editions[] = {
        {1, "viewer"}, {2, "viewer-2"}, {4, "viewer-4"}, {5, "viewer-ent"}, {6, "viewer-6"}};
    for (const auto& [edition, folder] : editions) {
        options_.editionNumber = edition;
        EXPECT_EQ(Get("nType"), Variant::Long(edition));
        EXPECT_EQ(Get("viewName").TextValue(), folder);
        EXPECT_EQ(Get("viewPath").TextValue(), home_.root() + "/" + folder);
    }
}

TEST_F(HostInfoPathsTest, PortChangesInMemoryOnly) {
    EXPECT_EQ(Get("gPort"), Variant::Long(8686));
    Call("gPort", {Variant::Long(9001)}, InvokeKind::Put);
    EXPECT_EQ(Get("gPort"), Variant::Long(9001));
    // A new settings object reads the file, which still holds the old port.
    settings::CFtsOption reloaded(settings::Environment{
        home_.root() + "/zv", home_.home() + "/.config", home_.home() + "/Downloads/", 13});
    EXPECT_EQ(reloaded.port, 8686);
}

TEST_F(HostInfoPathsTest, TempFilePathIsTheFirstFreeNumber) {
    testing::TempDir temp;
    ScopedEnv tmpdir("TMPDIR", temp.path());
    EXPECT_EQ(Call("GetTempFilePath").TextValue(), temp / "0.tmp");
    testing::WriteFile(temp / "0.tmp", "");
    ASSERT_EQ(mkdir((temp / "1.tmp").c_str(), 0700), 0);
    EXPECT_EQ(Call("GetTempFilePath").TextValue(), temp / "2.tmp");
    // Only named, never created.
    EXPECT_EQ(platform::GetFileKind(temp / "2.tmp"), platform::FileKind::Missing);
}

TEST_F(HostInfoPathsTest, ReadHtmlDecodesUtf8OnlyWhenItHoldsNonAscii) {
    const struct {
        const char* name;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"utf8.html", std::string("<p>") + kChineseUtf8, std::string("<p>") + kChineseUtf8},
        {"gbk.html", std::string("<p>") + kChineseGbk, std::string("<p>") + kChineseUtf8},
        {"ascii.html", "<p>plain</p>", "<p>plain</p>"},
        // A UTF-8 lead byte followed by GBK bytes is not UTF-8: the whole file is GBK.
        {"broken.html", std::string("\xe4\xb8") + kChineseGbk,
         base::Gb18030ToUtf8(std::string("\xe4\xb8") + kChineseGbk)},
        {"empty.html", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::WriteFile(home_.root() + "/" + c.name, c.bytes);
        EXPECT_EQ(Call("ReadHTML", {Variant::String(std::string("./") + c.name)}).TextValue(),
                  c.text);
    }
    EXPECT_EQ(Call("ReadHTML", {Variant::String("./missing.html")}), Variant::String(""));
    // Devices are not read (one that never ends would hang the page).
    EXPECT_EQ(Call("ReadHTML", {Variant::String("/dev/zero")}), Variant::String(""));
}

TEST_F(HostInfoPathsTest, ReadHtmlExpandsAndFallsBackToTheProgramDirectory) {
    ASSERT_TRUE(platform::CreateDirectoryTree(home_.root() + "/viewer"));
    testing::WriteFile(home_.root() + "/viewer/page.html", "program");
    ASSERT_TRUE(platform::CreateDirectoryTree(options_.dataDirectory));
    testing::WriteFile(options_.dataDirectory + "data.html", "data");
    ASSERT_TRUE(platform::CreateDirectoryTree(home_.root() + "/elsewhere"));
    testing::ScopedWorkingDirectory elsewhere(home_.root() + "/elsewhere");

    EXPECT_EQ(Call("ReadHTML", {Variant::String("*\\page.html")}).TextValue(), "program");
    EXPECT_EQ(Call("ReadHTML", {Variant::String(".\\*\\page.html")}).TextValue(), "program");
    EXPECT_EQ(Call("ReadHTML", {Variant::String(":data:data.html")}).TextValue(), "data");
}

TEST_F(HostInfoPathsTest, SaveTextToFileEncodingsAndAppending) {
    const std::string path = home_.root() + "/out.txt";
    const std::string text = std::string("a") + kChineseUtf8;

    // Default: GBK, written anew.
    EXPECT_EQ(
        Call("SaveTextToFile", {Variant::String("./out.txt"), Variant::String(text)}).TextValue(),
        path);
    EXPECT_EQ(testing::ReadFile(path), std::string("a") + kChineseGbk);

    // VT_BOOL true appends; cdty VT_I4 1 writes UTF-8 (no byte-order mark).
    Call("SaveTextToFile", {Variant::String("./out.txt"), Variant::String(text),
                            Variant::Boolean(true), Variant::Long(1)});
    EXPECT_EQ(testing::ReadFile(path), std::string("a") + kChineseGbk + text);

    // isAdd other than VT_BOOL true starts anew; cdty other than VT_I4 1 is GBK.
    Call("SaveTextToFile", {Variant::String("./out.txt"), Variant::String(text), Variant::Long(1),
                            Variant::Short(1)});
    EXPECT_EQ(testing::ReadFile(path), std::string("a") + kChineseGbk);

    // An empty text keeps (appending) or empties (anew) the file and still names it.
    EXPECT_EQ(Call("SaveTextToFile",
                   {Variant::String("./out.txt"), Variant::String(""), Variant::Boolean(true)})
                  .TextValue(),
              path);
    EXPECT_EQ(testing::ReadFile(path), std::string("a") + kChineseGbk);
    EXPECT_EQ(
        Call("SaveTextToFile", {Variant::String("./new.txt"), Variant::String("")}).TextValue(),
        home_.root() + "/new.txt");
    EXPECT_EQ(testing::ReadFile(home_.root() + "/new.txt"), "");

    // A folder that does not exist, or a folder as target: an empty text, nothing written.
    EXPECT_EQ(Call("SaveTextToFile", {Variant::String("./no/such/x.txt"), Variant::String("x")}),
              Variant::String(""));
    EXPECT_EQ(Call("SaveTextToFile", {Variant::String("./"), Variant::String("x")}),
              Variant::String(""));
    // A pipe without a reader is refused instead of blocking the page.
    ASSERT_EQ(mkfifo((home_.root() + "/fifo").c_str(), 0600), 0);
    EXPECT_EQ(Call("SaveTextToFile", {Variant::String("./fifo"), Variant::String("x")}),
              Variant::String(""));
}

TEST_F(HostInfoPathsTest, SaveTextToFileDocGoesToADesktopLog) {
    const std::string desktop = home_.home() + "/Desktop/";
    ASSERT_TRUE(platform::CreateDirectoryTree(desktop));
    const std::string written =
        Call("SaveTextToFile", {Variant::String("doc"), Variant::String("x")}).TextValue();
    ASSERT_EQ(written.substr(0, desktop.size()), desktop);
    // "log year-month-day hour;minute;second.doc", without leading zeros.
    EXPECT_TRUE(std::regex_match(
        written.substr(desktop.size()),
        std::regex(
            R"(log [1-9]\d{3}-[1-9]\d?-[1-9]\d? ([1-9]\d?|0);([1-9]\d?|0);([1-9]\d?|0)\.doc)")))
        << written;
    EXPECT_EQ(testing::ReadFile(written), "x");
}

}  // namespace
}  // namespace zv::script
