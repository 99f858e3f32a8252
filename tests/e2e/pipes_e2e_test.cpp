// The pipes end to end: a running zv hands out the menu its page set, and a second start with
// file paths reaches the first page's i_SendFile and ends; a window command hides the window;
// with no copy running, a start's own page gets its paths.
#include <csignal>
#include <thread>

#include "base/encoding.h"
#include "base/little_endian.h"
#include "page_test.h"
#include "pipe/pipe_header.h"
#include "pipe/y_pipe.h"

namespace zv {
namespace {

using namespace e2e;
using namespace std::chrono_literals;

class PipesTest : public PageTest {
protected:
    // Starts zv with the fixture's private environment, logging the page to `log`.
    std::unique_ptr<testing::ChildProcess> Start(const std::vector<std::string>& args,
                                                 const std::string& log) {
        std::vector<std::string> argv = {(programDir_ / "zv").string()};
        argv.insert(argv.end(), args.begin(), args.end());
        return std::make_unique<testing::ChildProcess>(
            argv, std::map<std::string, std::string>{
                      {"HOME", home_.home()},
                      {"XDG_CONFIG_HOME", home_.home() + "/.config"},
                      {"XDG_RUNTIME_DIR", home_.root() + "/run"},
                      {"ZV_MACHINE_CONFIG_DIR", home_.root() + "/etc"},
                      {"ZV_TEST_HOOKS", log},
                      {"ZV_TEST_MESSAGE_LOG", home_.root() + "/messages.log"}});
    }

    // Waits until the log holds a line starting with `prefix`; that line, or nothing.
    static std::optional<std::string> WaitForLine(const std::string& log, const std::string& prefix,
                                                  std::chrono::seconds wait = 20s) {
        const auto deadline = std::chrono::steady_clock::now() + wait;
        for (;;) {
            for (const std::string& line : Lines(testing::ReadFile(log))) {
                if (line.rfind(prefix, 0) == 0) {
                    return line;
                }
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                return std::nullopt;
            }
            std::this_thread::sleep_for(50ms);
        }
    }
};

TEST_F(PipesTest, SecondStartReachesTheFirstPageAndTheMenuIsServed) {
    InstallPage(PageSource("pipes.html"));
    const std::string firstLog = home_.root() + "/first.log";
    auto first = Start({"-h"}, firstLog);  // hidden: the forwarded path brings it to the front
    ASSERT_TRUE(WaitForLine(firstLog, "ready"))
        << Joined(Lines(testing::ReadFile(firstLog))) << first->StandardError();

    // The menu the page put, as the file-manager extension reads it.
    {
        pipe::YPipe client;
        ASSERT_TRUE(client.Open("zv2_pipe_menu_xml", pipe::YPipe::kAccessRead));
        std::string answer(4096, '\0');
        answer.resize(client.Read(answer.data(), answer.size(), true));
        const std::string gbk =
            base::Utf8ToGb18030("<m n='发送给同事' cf='1'><i c='张三' v='90000001' o='1'/></m>");
        ASSERT_EQ(answer.size(), 4 + gbk.size() + 1 + 4 + 20);
        EXPECT_EQ(base::LoadU32Le(answer), gbk.size() + 1);
        EXPECT_EQ(answer.substr(4, gbk.size() + 1), gbk + '\0');
        EXPECT_EQ(base::LoadU32Le(answer, 5 + gbk.size()), 20u);
        EXPECT_EQ(answer.substr(9 + gbk.size()),
                  std::string("\x14\0\0\0", 4) + std::string(16, '\0'));
    }

    // A second start with paths: an apostrophe, a blank, Chinese and an emoji must arrive
    // intact, each path followed by "|"; the second start then ends, the first copy keeps them.
    const std::string path = home_.root() + "/it's 文件 😀.txt";
    const std::string other = home_.root() + "/b.txt";
    testing::WriteFile(path, "x");
    auto second = Start({path, other}, home_.root() + "/second.log");
    const std::optional<std::string> call = WaitForLine(firstLog, "i_SendFile ");
    ASSERT_TRUE(call) << Joined(Lines(testing::ReadFile(firstLog))) << first->StandardError()
                      << second->StandardError();
    EXPECT_EQ(*call, "i_SendFile -1 \"" + path + "|" + other + "|\" 0");
    EXPECT_EQ(WaitForLine(firstLog, "state "), "state visible=1 hidden=0");
    EXPECT_EQ(second->Wait(20s), 0) << second->StandardError();
    EXPECT_FALSE(WaitForLine(home_.root() + "/second.log", "ready", 0s));

    // A window command: 2 hides the window; the page notices and ends the program.
    ASSERT_TRUE(pipe::SendPipeMessageWaiting("", 1, 2, "zv2_pipe_send"));
    EXPECT_EQ(first->Wait(20s), 0)
        << Joined(Lines(testing::ReadFile(firstLog))) << first->StandardError();
    const std::vector<std::string> firstLines = Lines(testing::ReadFile(firstLog));
    EXPECT_TRUE(Contains(firstLines, "hidden")) << Joined(firstLines);
    for (const std::string& line : firstLines) {
        EXPECT_EQ(line.rfind("FAIL", 0), std::string::npos) << line;
    }

    // With no copy running, a start with a path shows it on its own page.
    const std::string thirdLog = home_.root() + "/third.log";
    auto third = Start({path}, thirdLog);
    const std::optional<std::string> own = WaitForLine(thirdLog, "i_SendFile ");
    ASSERT_TRUE(own) << Joined(Lines(testing::ReadFile(thirdLog))) << third->StandardError();
    EXPECT_EQ(*own, "i_SendFile -1 \"" + path + "|\" 0");
    ASSERT_TRUE(pipe::SendPipeMessageWaiting("", 1, 2, "zv2_pipe_send"));
    EXPECT_EQ(third->Wait(20s), 0) << third->StandardError();
}

}  // namespace
}  // namespace zv
