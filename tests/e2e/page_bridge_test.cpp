// The program under Xvfb on test pages: the page bridge, the quit rule, the external-object rule,
// the numbered commands and the first-load check.
#include "page_test.h"

namespace zv {
namespace {

using namespace e2e;

TEST_F(PageTest, PageAndNativeCodeCallEachOther) {
    InstallPage(PageSource("bridge.html"));
    const Outcome out = Run();
    ASSERT_EQ(out.exitCode, 0) << Joined(out.log) << out.standardError;
    EXPECT_EQ(PassedChecks(out.log), 25) << Joined(out.log);
    // The worker's call ran in the page and its return value reached the worker.
    EXPECT_TRUE(Contains(out.log, "called later with w")) << Joined(out.log);
    EXPECT_TRUE(Contains(out.log, "later VT_BSTR \"w!\"")) << Joined(out.log);
    EXPECT_TRUE(out.messages.empty()) << Joined(out.messages);
}

// The quit rule for each kind of answer, from closing the window (16) and from command 6628.
struct QuitCase {
    const char* answer;
    int command;
    const char* messageAnswer;
    int exitCode;
    const char* asked;    // the page's log line for the call, "" for none
    const char* after;    // the page's log line when the program kept running, "" for none
    const char* message;  // the message box, "" for none
};

const QuitCase kQuitCases[] = {
    {"true", 16, "ok", 1, "asked with 1 argument(s) 1", "", ""},
    {"''", 16, "ok", 1, "asked with 1 argument(s) 1", "", ""},
    {"'确定退出吗?'", 16, "ok", 1, "asked with 1 argument(s) 1", "", "确认退出\t1\t确定退出吗?"},
    {"'确定退出吗?'", 16, "cancel", 7, "asked with 1 argument(s) 1", "after visible=1 hidden=0",
     "确认退出\t1\t确定退出吗?"},
    {"-1", 6628, "ok", 7, "asked with 0 argument(s)", "after visible=0 hidden=1", ""},
    {"0", 16, "ok", 7, "asked with 1 argument(s) 1", "after visible=0 hidden=1", ""},
    {"false", 16, "ok", 7, "asked with 1 argument(s) 1", "after visible=1 hidden=0", ""},
    {"5", 6628, "ok", 1, "asked with 0 argument(s)", "", ""},
    {"'none'", 16, "ok", 1, "", "", ""},
};

void PrintTo(const QuitCase& c, std::ostream* os) {
    *os << "answer " << c.answer << ", command " << c.command << ", box " << c.messageAnswer;
}

class QuitRuleTest : public PageTest, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(QuitRuleTest, FollowsThePagesAnswer) {
    const QuitCase& c = GetParam();
    InstallPage(Replace(Replace(PageSource("quit.html"), "QUIT_ANSWER", c.answer), "COMMAND",
                        std::to_string(c.command)));
    const Outcome out = Run({}, {{"ZV_TEST_MESSAGE_ANSWER", c.messageAnswer}});
    EXPECT_EQ(out.exitCode, c.exitCode) << out.standardError;
    std::vector<std::string> expectedLog;
    if (*c.asked) {
        expectedLog.push_back(c.asked);
    }
    if (*c.after) {
        expectedLog.push_back(c.after);
    }
    EXPECT_EQ(Joined(out.log), Joined(expectedLog));
    EXPECT_EQ(Joined(out.messages), *c.message ? std::string(c.message) + "\n" : "");
}

INSTANTIATE_TEST_SUITE_P(Answers, QuitRuleTest, ::testing::ValuesIn(kQuitCases));

// The page's external object: the host's object first; after a reload the host's object again
// only when i_exe_getcom answers 1, the page window otherwise.
TEST_F(PageTest, ExternalObjectRule) {
    const struct {
        const char* getcom;
        const char* second;
    } cases[] = {{"1", "load 2 host"}, {"0", "load 2 window"}, {"'none'", "load 2 window"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.getcom);
        fs::remove(home_.root() + "/page.log");
        InstallPage(Replace(PageSource("external.html"), "GETCOM", c.getcom));
        const Outcome out = Run();
        EXPECT_EQ(out.exitCode, 0) << out.standardError;
        EXPECT_EQ(Joined(out.log), std::string("load 1 host\n") + c.second + "\n");
    }
}

TEST_F(PageTest, TitleClassAndNumberedCommands) {
    InstallPage(PageSource("commands.html"));
    const Outcome out = Run();
    EXPECT_EQ(out.exitCode, 0) << out.standardError;
    EXPECT_EQ(Joined(out.log),
              "title 泽维办公 - 2.0 标配版 让办公清晰起来 [状态: 未登陆]\n"
              "class ZV2_4TQM\n"
              "state visible=1 hidden=0\n"
              "tray menu 0\n"
              "tray menu 2\n"
              "tray menu 0\n");
}

TEST_F(PageTest, HiddenStartStillLoadsThePage) {
    InstallPage(PageSource("commands.html"));
    const Outcome out = Run({"-h"});
    EXPECT_EQ(out.exitCode, 0) << out.standardError;
    EXPECT_TRUE(Contains(out.log, "state visible=0 hidden=0")) << Joined(out.log);
}

TEST_F(PageTest, PageWithoutGetTopEndsTheProgram) {
    InstallPage(PageSource("no_gettop.html"));
    const Outcome out = Run();
    EXPECT_EQ(out.exitCode, 1);
    EXPECT_EQ(Joined(out.messages),
              "提醒\t0\t您需要升级你的IE浏览器版本,需要下载安装 IE6 以上版本浏览器\\r\\n\\r\\n"
              "你可以百度下载,或者\\r\\nhttps://webkitgtk.org/\n");
}

TEST_F(PageTest, MissingPageFileEndsTheProgram) {
    const Outcome out = Run();  // no viewer/ folder at all
    EXPECT_EQ(out.exitCode, 1);
    EXPECT_EQ(Joined(out.messages), "提醒\t0\t缺少其他支持文件,请下载安装完整版\n");
}

}  // namespace
}  // namespace zv
