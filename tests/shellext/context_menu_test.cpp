// One menu request over real pipes: the menu the program hands out, what a chosen entry
// sends, the confirmations, the start of the program when it does not run, paths that
// cannot be sent, the uninstall entry and a program too slow to answer.

#include "shellext/context_menu.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <thread>

#include "base/encoding.h"
#include "pipe/menu_pipe_server.h"
#include "pipe/pipe_header.h"
#include "pipe/y_pipe.h"
#include "shellext/menu_source.h"
#include "testing/recording_message_box.h"
#include "testing/recording_runner.h"
#include "testing/temp_dir.h"

namespace zv::shellext {
namespace {

using namespace std::chrono_literals;

// What one message on the send pipe carried: the command from the header and the body converted
// from GB18030 to UTF-8, so tests compare against UTF-8 literals.
struct Received {
    uint32_t command = 0;
    std::string body;  // UTF-8
};

// Serves the send pipe for one message (or until `wait` passes).
std::future<std::optional<Received>> ReceiveOne(std::shared_ptr<pipe::YPipe> server) {
    // Runs on its own thread because WaitForClient blocks until the menu under test connects; a
    // failed wait or a short header read yields nullopt, which the test sees as a ready but empty
    // result.
    return std::async(std::launch::async, [server]() -> std::optional<Received> {
        if (!server->WaitForClient()) {
            return std::nullopt;
        }
        char head[pipe::PipeHeader::kSize];
        // The header has a fixed size, and reading it whole gives the body length used below.
        if (server->Read(head, sizeof head, true) != sizeof head) {
            return std::nullopt;
        }
        const auto header = pipe::PipeHeader::Decode(std::string_view(head, sizeof head));
        // The body buffer is sized from the header's length field before the second read fills it.
        std::string body(header->length, '\0');
        server->Read(body.data(), body.size(), true);
        // Closed after one message; the loop in ChosenEntrySendsItsCodeAndThePaths creates a fresh
        // server under the same name for each case.
        server->Close();
        return Received{header->command, base::Gb18030ToUtf8(body)};
    });
}

// Gives each test a temporary home and a menu pipe server whose answer the test sets, while the
// menu under test talks to the pipes test_menu and test_send.
class ContextMenuTest : public ::testing::Test {
protected:
    ContextMenu Menu() {
        // The last two settings place the program directory and the module under the temporary
        // home, where the start and uninstall tests expect bin/zv and bin/zv2.so.
        return ContextMenu(
            {"test_menu", "test_send", home_.root() + "/bin/", home_.root() + "/bin/zv2.so"});
    }
    // Hands out `xml` on the menu pipe.
    void ServeMenu(const std::string& xml) {
        state_->SetMenuXml(xml);
        ASSERT_TRUE(menuServer_.Start());
        // The server thread answers once it listens.
        for (int i = 0; i < 100 && FetchMenu("test_menu").kind != MenuAnswer::Kind::Text; ++i) {
            std::this_thread::sleep_for(20ms);
        }
    }
    std::shared_ptr<pipe::YPipe> SendServer() {
        auto server = std::make_shared<pipe::YPipe>();
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions
        // returning void.
        EXPECT_TRUE(server->CreateServer("test_send", 1024, 1024));
        return server;
    }

    testing::TempHome home_;
    // Shared with the server, so SetMenuXml changes what later fetches receive.
    std::shared_ptr<pipe::MenuState> state_ = std::make_shared<pipe::MenuState>();
    pipe::MenuPipeServer menuServer_{"test_menu", state_};
};

TEST_F(ContextMenuTest, ChosenEntrySendsItsCodeAndThePaths) {
    // One top-level submenu with two people: the first carries code 101, the second none, so
    // choosing the second sends 90000000.
    ServeMenu(R"(<r><m n="同事"><p c="张三" v="101" o="2"/><p c="李四"/></m></r>)");
    struct Case {
        std::vector<SelectedItem> items;
        uint32_t offset;
        uint32_t command;
        std::string body;
    };
    // Each body is the UTF-8 paths, each followed by '|', folders included, with spaces, quotes
    // and non-ASCII characters kept as they are.
    const Case cases[] = {
        {{{"/h/a b.doc", false, false}}, 0, 101, "/h/a b.doc|"},
        {{{"/h/x", false, false}, {"/h/目录", true, false}}, 1, 90000000, "/h/x|/h/目录|"},
        {{{"/h/it's \"q\"", false, false}}, 0, 101, "/h/it's \"q\"|"},
    };
    for (const Case& c : cases) {
        auto server = SendServer();
        // The receiver starts before Invoke so the send finds a listening server instead of
        // starting the program.
        auto received = ReceiveOne(server);
        ContextMenu menu = Menu();
        menu.Initialize(c.items);
        ASSERT_EQ(menu.Query().entries.size(), 1u);
        ASSERT_EQ(menu.Built().entries[0].children.size(), 2u);
        menu.Invoke(c.offset);
        // Five seconds bounds the wait if nothing is ever sent.
        ASSERT_EQ(received.wait_for(5s), std::future_status::ready);
        const auto got = received.get();
        ASSERT_TRUE(got);
        EXPECT_EQ(got->command, c.command);
        EXPECT_EQ(got->body, c.body);
    }
}

TEST_F(ContextMenuTest, ConfirmationCancelSendsNothing) {
    ServeMenu(R"(<r><m n="a" v="5" cf="1"/></r>)");
    // The box answers Cancel and the runner records any program start, so an empty record shows
    // that no send was attempted.
    testing::RecordingMessageBox box(platform::kIdCancel);
    testing::RecordingRunner runner;
    ContextMenu menu = Menu();
    menu.Initialize({{"/h/a", false, false}});
    menu.Query();
    menu.Invoke(0);  // no send server: a send would start the program
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_EQ(box.shown()[0].caption, "确认发送");
    EXPECT_EQ(box.shown()[0].buttons, platform::MessageButtons::OkCancel);
    EXPECT_TRUE(runner.runs().empty());
}

TEST_F(ContextMenuTest, AbsentProgramIsStartedAndTheSendRepeated) {
    // Neither a menu server nor a send server exists: the query falls back to the default entry
    // and the first send fails.
    testing::RecordingRunner runner;
    ContextMenu menu = Menu();
    menu.Initialize({{"/h/a.doc", false, false}});
    ASSERT_EQ(menu.Query().entries.size(), 1u);  // the default entry
    menu.Invoke(0);
    ASSERT_EQ(runner.runs().size(), 1u);
    // The program started is zv in the configured program directory.
    EXPECT_EQ(runner.runs()[0].file, home_.root() + "/bin/zv");
    // The program comes up later; the background resend reaches it.
    std::this_thread::sleep_for(300ms);
    auto received = ReceiveOne(SendServer());
    ASSERT_EQ(received.wait_for(5s), std::future_status::ready);
    const auto got = received.get();
    ASSERT_TRUE(got);
    // The default entry sends kDefaultCommand because no description gave it a code.
    EXPECT_EQ(got->command, kDefaultCommand);
    EXPECT_EQ(got->body, "/h/a.doc|");
}

TEST_F(ContextMenuTest, PathsThatCannotArriveWholeAreReportedNotSent) {
    // Paths holding the separator '|' or a newline are left out of the body and listed together in
    // one message box, while the emoji path passes because the body is encoded as GB18030.
    ServeMenu(R"(<r><m n="a" v="5"/></r>)");
    testing::RecordingMessageBox box;
    auto received = ReceiveOne(SendServer());
    ContextMenu menu = Menu();
    const std::string emoji = "/h/\xF0\x9F\x98\x80.txt";  // GBK lacks it, GB18030 carries it
    menu.Initialize({{"/h/a|b", false, false},
                     {"/h/ok", false, false},
                     {"/h/new\nline", false, false},
                     {emoji, false, false}});
    menu.Query();
    menu.Invoke(0);
    ASSERT_EQ(received.wait_for(5s), std::future_status::ready);
    const auto got = received.get();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->body, "/h/ok|" + emoji + "|");
    ASSERT_EQ(box.shown().size(), 1u);
    const std::string text = box.shown()[0].text;
    EXPECT_NE(text.find("/h/a|b"), std::string::npos);
    EXPECT_NE(text.find("/h/new\nline"), std::string::npos);
    // Paths that were sent stay out of the report.
    EXPECT_EQ(text.find("/h/ok"), std::string::npos);
    EXPECT_EQ(text.find(emoji), std::string::npos);
}

TEST_F(ContextMenuTest, UninstallEntryRunsTheInstaller) {
    // The uninstall entry appears only when the single selected file is this module and the
    // installer exists beside it, hence the script written next.
    const std::string module = home_.root() + "/bin/zv2.so";
    std::filesystem::create_directories(home_.root() + "/bin");
    testing::WriteFile(home_.root() + "/bin/vizezarar", "#!/bin/sh\n");
    // Each answer gets a fresh box and runner, so the counts below apply to that round only.
    for (const int answer : {platform::kIdCancel, platform::kIdOk}) {
        testing::RecordingMessageBox box(answer);
        testing::RecordingRunner runner;
        ContextMenu menu = Menu();
        menu.Initialize({{module, false, false}});
        const BuiltMenu& built = menu.Query();
        ASSERT_EQ(built.entries.size(), 2u);
        // Invoke takes the offset the builder gave the uninstall entry, not a fixed position.
        menu.Invoke(built.uninstallOffset);
        ASSERT_EQ(box.shown().size(), 1u);
        ASSERT_EQ(runner.runs().size(), answer == platform::kIdOk ? 1u : 0u);
        if (answer == platform::kIdOk) {
            EXPECT_EQ(runner.runs()[0].file, home_.root() + "/bin/vizezarar");
            EXPECT_EQ(runner.runs()[0].parameters, "-df \"" + module + "\"");
        }
    }
}

// A program that takes the connection but never answers costs the file manager at most the
// deadline, and the menu falls back to the default entry.
TEST_F(ContextMenuTest, SilentProgramGivesTheDefaultEntryInTime) {
    // A raw pipe under the menu name that accepts a client but never writes, so Query has to give
    // up at kMenuDeadline.
    pipe::YPipe silent;
    ASSERT_TRUE(silent.CreateServer("test_menu", 1024, 1024));
    // Accepting on a separate thread keeps the connection open for Query's whole wait; held.get()
    // at the end joins that thread.
    auto held = std::async(std::launch::async, [&silent] { return silent.WaitForClient(); });
    ContextMenu menu = Menu();
    menu.Initialize({{"/h/a", false, false}});
    const auto start = std::chrono::steady_clock::now();
    const BuiltMenu& built = menu.Query();
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(built.entries.size(), 1u);
    EXPECT_EQ(built.entries[0].caption, kDefaultCaption);
    EXPECT_LT(took, kMenuDeadline + 2s);  // bounded, not a speed goal
    held.get();
}

}  // namespace
}  // namespace zv::shellext
