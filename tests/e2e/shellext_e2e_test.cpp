// The file-manager module against the real program: zv2.so loaded as Nautilus loads it, its
// menu built from what the page published, a chosen colleague's entry reaching the page's
// i_SendFile; zv killed while the menu is open, and zv not running at all: the choice starts
// it and the paths arrive.
#include <stdlib.h>

#include <csignal>

#include <thread>

#include "nautilus_harness.h"
#include "page_test.h"

namespace zv {
namespace {

using namespace e2e;
using namespace std::chrono_literals;

class ShellExtensionTest : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        // The module lies beside the program, which it starts when the program is not running.
        Place(std::string(ZV_BIN_DIR) + "/zv2.so", programDir_ / "zv2.so");
        InstallPage(PageSource("shellext.html"));
        fs::copy(std::string(ZV_E2E_VIEWER) + "/js", programDir_ / "viewer/js",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        fs::create_directories(home_.root() + "/run");
        // A program the module starts inherits this process's environment.
        setenv("ZV_TEST_HOOKS", log_.c_str(), 1);
        setenv("ZV_TEST_MESSAGE_LOG", (home_.root() + "/messages.log").c_str(), 1);
    }
    void TearDown() override {
        unsetenv("ZV_TEST_HOOKS");
        unsetenv("ZV_TEST_MESSAGE_LOG");
        PageTest::TearDown();
    }

    std::optional<std::string> WaitForLine(const std::string& prefix) {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < deadline) {
            for (const std::string& line : Lines(testing::ReadFile(log_))) {
                if (line.rfind(prefix, 0) == 0) {
                    return line;
                }
            }
            std::this_thread::sleep_for(50ms);
        }
        return std::nullopt;
    }

    std::unique_ptr<testing::ChildProcess> StartProgram() {
        return std::make_unique<testing::ChildProcess>(
            std::vector<std::string>{(programDir_ / "zv").string(), "-h"},
            std::map<std::string, std::string>{
                {"HOME", home_.home()},
                {"XDG_CONFIG_HOME", home_.home() + "/.config"},
                {"XDG_RUNTIME_DIR", home_.root() + "/run"},
                {"ZV_MACHINE_CONFIG_DIR", home_.root() + "/etc"},
                {"ZV_TEST_HOOKS", log_},
                {"ZV_TEST_MESSAGE_LOG", home_.root() + "/messages.log"}});
    }

    std::string log_ = home_.root() + "/page.log";
};

TEST_F(ShellExtensionTest, MenuFromThePageAndTheChoiceReachesIt) {
    testing::NautilusHarness& harness =
        testing::NautilusHarness::Load((programDir_ / "zv2.so").string());
    ASSERT_EQ(harness.Error(), "");
    const std::string a = home_.root() + "/a b.txt";
    const std::string b = home_.root() + "/文件.doc";
    testing::WriteFile(a, "a");
    testing::WriteFile(b, "b");

    const std::string people =
        "发送给同事[zv-send-logo]{张三[zv-person-marked] 李四[zv-person-grey] } "
        "用'泽维'发送...[zv-send-logo] ";
    {
        auto zv = StartProgram();
        ASSERT_TRUE(WaitForLine("ready")) << zv->StandardError();
        const std::vector<std::vector<testing::StandInFile>> selections = {
            {{a, false}}, {{a, false}, {b, false}}, {{home_.root(), true}}};
        for (const auto& files : selections) {
            EXPECT_EQ(harness.Open(files).Describe(), people) << files.size();
        }
        const testing::OpenedMenu menu = harness.Open({{a, false}, {b, false}});
        ASSERT_TRUE(menu.Activate({"发送给同事", "张三"})) << menu.Describe();
        const auto call = WaitForLine("i_SendFile ");
        ASSERT_TRUE(call) << Joined(Lines(testing::ReadFile(log_))) << zv->StandardError();
        EXPECT_EQ(*call, "i_SendFile 101 \"" + a + "|" + b + "|\" 0");
        EXPECT_EQ(zv->Wait(20s), 0) << zv->StandardError();
    }

    // zv killed while the menu is open: the choice starts it anew and the paths arrive.
    {
        fs::remove(log_);
        auto zv = StartProgram();
        ASSERT_TRUE(WaitForLine("ready")) << zv->StandardError();
        const testing::OpenedMenu menu = harness.Open({{a, false}});
        ASSERT_EQ(menu.Describe(), people);
        zv->Signal(SIGKILL);
        zv->Wait(20s);
        fs::remove(log_);
        ASSERT_TRUE(menu.Activate({"发送给同事", "李四"}));
        const auto call = WaitForLine("i_SendFile ");
        ASSERT_TRUE(call) << Joined(Lines(testing::ReadFile(log_)));
        EXPECT_EQ(*call, "i_SendFile 102 \"" + a + "|\" 0");
    }

    // zv is gone: the menu is the default entry alone, and choosing it starts zv anew.
    // (The program started above may still be ending.)
    const std::string fallback = "O用'泽维'发送[zv-send-logo] ";
    for (int i = 0; i < 100 && harness.Open({{b, false}}).Describe() != fallback; ++i) {
        std::this_thread::sleep_for(100ms);
    }
    fs::remove(log_);
    const testing::OpenedMenu menu = harness.Open({{b, false}});
    ASSERT_EQ(menu.Describe(), fallback);
    ASSERT_TRUE(menu.Activate({"O用'泽维'发送"}));
    const auto call = WaitForLine("i_SendFile ");
    ASSERT_TRUE(call) << Joined(Lines(testing::ReadFile(log_)));
    EXPECT_EQ(*call, "i_SendFile -1 \"" + b + "|\" 0");
    // The started program ends itself after the call; give it the time to do so.
    std::this_thread::sleep_for(500ms);
    for (const std::string& line : Lines(testing::ReadFile(log_))) {
        EXPECT_EQ(line.rfind("FAIL", 0), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace zv
