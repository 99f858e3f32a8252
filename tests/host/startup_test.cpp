/*
 * Tests RunStartup by injecting hooks that record what they were asked. The registration hook
 * returns 7 and the run hook returns 5, so each exit code shows which path a command line took,
 * and 0 marks the paths that end on their own. Command lines carrying paths are checked by serving
 * options_.pipeSend from the test, and plain starts through a raiseRunningCopy hook. The options
 * are built on a private TempHome, so each test has its own folders and pipe name.
 */
#include "host/startup.h"

#include "host/running_copy.h"

#include <gtest/gtest.h>

#include <future>

#include "pipe/pipe_header.h"
#include "pipe/y_pipe.h"
#include "settings/fts_option.h"
#include "testing/recording_message_box.h"
#include "testing/recording_runner.h"
#include "testing/temp_dir.h"

namespace zv::host {
namespace {

class StartupTest : public ::testing::Test {
protected:
    // The Environment points every folder into home_, so settings written during a run never touch
    // the real home; the trailing 13 is passed through unchanged.
    StartupTest()
        : options_(settings::Environment{home_.root() + "/zv", home_.home() + "/.config",
                                         home_.home() + "/Downloads/", 13}) {
        // Records each switch and returns 7, so a test can tell a registration from a window run
        // by the exit code alone.
        hooks_.registration = [this](RegistrationSwitch which) {
            registrations_.push_back(which);
            return 7;
        };
        // Records the showMode the window was started with and returns 5.
        hooks_.run = [this](int showMode) {
            runs_.push_back(showMode);
            return 5;
        };
    }

    // home_ must stay declared before options_: members are built in declaration order, and the
    // constructor reads home_ while building options_.
    testing::TempHome home_;
    testing::RecordingMessageBox messages_;
    testing::RecordingRunner runner_;
    settings::CFtsOption options_;
    StartupHooks hooks_;
    std::vector<RegistrationSwitch> registrations_;
    std::vector<int> runs_;
};

TEST_F(StartupTest, WhatEachCommandLineRuns) {
    EXPECT_EQ(RunStartup("", options_, hooks_), 5);
    EXPECT_EQ(RunStartup("-h", options_, hooks_), 5);
    EXPECT_EQ(RunStartup("-z \"only one\"", options_, hooks_), 5);
    // A bare start and a "-z" with only one argument both open the window with showMode 1, while
    // "-h" opens it with 0.
    EXPECT_EQ(runs_, (std::vector<int>{1, 0, 1}));

    EXPECT_EQ(RunStartup("-RegServerPerUser", options_, hooks_), 7);
    EXPECT_EQ(registrations_,
              (std::vector<RegistrationSwitch>{RegistrationSwitch::RegServerPerUser}));

    // A maintenance switch ends the program with 0 before anything else.
    EXPECT_EQ(RunStartup("-noautorun -RegServer", options_, hooks_), 0);
    // Neither hook ran for the maintenance switches: the registration list and the run count are
    // unchanged from before.
    EXPECT_EQ(registrations_.size(), 1u);
    EXPECT_EQ(runs_.size(), 3u);

    // The update step installs (here: a missing archive, so it reports failure) and ends.
    EXPECT_EQ(RunStartup("-z \"/nonexistent.zip\" \"/nonexistent-dir\"", options_, hooks_), 0);
    EXPECT_EQ(runs_.size(), 3u);
    // The recorder keeps the messages of every call in this fixture, so the update's caption is
    // the second one shown.
    ASSERT_EQ(messages_.shown().size(), 2u);
    EXPECT_EQ(messages_.shown()[1].caption, "升级失败");
}

TEST_F(StartupTest, OtherCommandLinesReachTheRunningInstance) {
    pipe::YPipe server;
    // The test serves the send pipe itself, so RunStartup finds a copy to forward to; the async
    // task takes one connection and reads one message.
    ASSERT_TRUE(server.CreateServer(options_.pipeSend, 1024, 1024));
    auto received = std::async(std::launch::async, [&] {
        // Room for the head plus 64 bytes, more than the two forwarded paths need; the string is
        // cut to what was actually read.
        std::string bytes(pipe::PipeHeader::kSize + 64, '\0');
        server.WaitForClient();
        bytes.resize(server.Read(bytes.data(), bytes.size(), true));
        return bytes;
    });
    // The running copy takes the paths, each followed by "|"; this start then ends.
    EXPECT_EQ(RunStartup("\"/tmp/报告 1.txt\" \"/tmp/😀\" -x", options_, hooks_), 0);
    const std::string bytes = received.get();
    const auto header = pipe::PipeHeader::Decode(bytes);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->command, pipe::kCommandSendFiles);
    // The switch "-x" is left out and each path ends in "|"; non-ASCII parts arrive re-encoded
    // rather than as the UTF-8 bytes of the command line.
    EXPECT_EQ(bytes.substr(pipe::PipeHeader::kSize),
              "/tmp/\xB1\xA8\xB8\xE6 1.txt|/tmp/\x94\x39\xFC\x36|");
    // The head's length counts only the body, not the head itself.
    EXPECT_EQ(header->length, bytes.size() - pipe::PipeHeader::kSize);
    // Forwarding ends this start without opening a window.
    EXPECT_TRUE(runs_.empty());
}

TEST_F(StartupTest, PathsNoCopyTakesAreKeptForThisProgramsPage) {
    std::vector<std::string> kept;
    // keepForPage receives the joined paths when no running copy takes them; the window still
    // runs, hence the exit code 5.
    hooks_.keepForPage = [&kept](const std::string& text) { kept.push_back(text); };
    EXPECT_EQ(RunStartup("\"/tmp/a b.txt\" /tmp/c", options_, hooks_), 5);
    // Both paths are joined into one text, each followed by "|", the quotes removed and the space
    // kept.
    EXPECT_EQ(kept, (std::vector<std::string>{"/tmp/a b.txt|/tmp/c|"}));
    // A line without paths keeps nothing.
    EXPECT_EQ(RunStartup("-x", options_, hooks_), 5);
    EXPECT_EQ(kept.size(), 1u);
    EXPECT_EQ(runs_.size(), 2u);
}

TEST_F(StartupTest, PlainStartsHandOverToARunningCopy) {
    int asked = 0;
    // Counts how often RunStartup asks for a running copy, and reports each time that one
    // answered.
    hooks_.raiseRunningCopy = [&asked] {
        ++asked;
        return true;
    };
    // Only the exact lines "" and "-h" count as plain; a capital H, a leading space, a repeat or a
    // path each makes the start its own.
    const struct {
        const char* line;
        bool plain;
        int exitCode;
    } cases[] = {
        {"", true, 0},
        {"-h", true, 0},
        {"-H", false, 5},
        {" -h", false, 5},
        {"-h -h", false, 5},
        {"\"/tmp/a\"", false, 5},
        {"-noautorun", false, 0},
        {"-RegServer", false, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(IsPlainStart(c.line), c.plain);
        EXPECT_EQ(RunStartup(c.line, options_, hooks_), c.exitCode);
    }
    // Only the two plain lines asked for a running copy, and both ended with 0 because it
    // answered.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(runs_.size(), 4u);  // "-H", " -h", "-h -h" and the path start their own window

    // No copy answers: the plain start runs.
    hooks_.raiseRunningCopy = [] { return false; };
    // With no copy answering, the plain start falls back to running its own window.
    EXPECT_EQ(RunStartup("", options_, hooks_), 5);
}

TEST_F(StartupTest, RaisingTheRunningCopySendsTheWindowCommand) {
    // With nobody serving the name, the connection fails and the call returns false.
    EXPECT_FALSE(RaiseRunningCopy(options_.pipeSend));  // nobody runs
    pipe::YPipe server;
    ASSERT_TRUE(server.CreateServer(options_.pipeSend, 1024, 1024));
    auto received = std::async(std::launch::async, [&] {
        std::string bytes(pipe::PipeHeader::kSize + 8, '\0');
        server.WaitForClient();
        bytes.resize(server.Read(bytes.data(), bytes.size(), true));
        return bytes;
    });
    EXPECT_TRUE(RaiseRunningCopy(options_.pipeSend));
    const auto header = pipe::PipeHeader::Decode(received.get());
    ASSERT_TRUE(header);
    EXPECT_EQ(header->command, 1u);  // bring to front
    // A non-zero control marks the message as a window command rather than text to queue.
    EXPECT_NE(header->control, 0u);
    EXPECT_EQ(header->length, 0u);
}

}  // namespace
}  // namespace zv::host
