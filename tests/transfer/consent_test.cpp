// Asking before a file is received, and refusals the sender understands: the receive server asks
// its page about each upload before it reads the body, keeps asking while the user decides, and
// refuses in a way that reaches the sender; the sender ends its record at once on a refusal.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "testing/temp_dir.h"
#include "transfer/transfer_fixture.h"
#include "transfer/upload_sender.h"
#include "transfer/wire_protocol.h"

namespace zv::transfer {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A short deadline, so that a test waits well under a second for the server to give up.
constexpr ConsentTiming kQuickTiming{.askAgainMs = 50, .deadlineMs = 600};

bool FolderIsEmpty(const std::string& folder) {
    return !std::filesystem::exists(folder) || std::filesystem::is_empty(folder);
}

class ConsentTest : public ::testing::Test {
protected:
    ConsentTest() : receiver_("u1", dir_.path() + "/in", {}, kQuickTiming) {
        std::filesystem::create_directories(dir_.path() + "/out");
    }

    std::string File(const std::string& name, size_t size) {
        const std::string path = dir_.path() + "/out/" + name;
        std::ofstream out(path, std::ios::binary);
        const std::string piece = testing::PatternBytes(1 << 20, 5);
        for (size_t done = 0; done < size; done += piece.size()) {
            out.write(piece.data(),
                      static_cast<std::streamsize>(std::min(piece.size(), size - done)));
        }
        return path;
    }

    std::shared_ptr<TransferRecord> Send(const std::string& path) {
        SendJob job{receiver_.Url(), path, "si=42&ri=u1&msgid=8", CreateSendRecord(path)};
        RunUpload(job);
        return job.record;
    }

    testing::TempDir dir_;
    testing::ReceiveServer receiver_;
};

// Every way an upload is refused ends the sender's record at once with the refusal text, reads
// no more than the start of a large body, and leaves nothing in the receive folders.
TEST_F(ConsentTest, ARefusedUploadFailsOnTheSenderAtOnceAndWritesNothing) {
    struct Case {
        const char* what;
        size_t size;
        std::function<EventAnswer(int)> answer;
    };
    const std::vector<Case> cases = {
        {"refused large file", 256u << 20, [](int) { return EventAnswer::Refuse(); }},
        {"refused small file", 3000, [](int) { return EventAnswer::Refuse(); }},
        {"no decision by the deadline", 256u << 20, [](int) { return EventAnswer::AskAgain(); }},
        {"page gone while asking", 3000,
         [](int n) { return n < 2 ? EventAnswer::AskAgain() : EventAnswer{}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        receiver_.events().AnswerFolderWith(c.answer);
        const auto started = Clock::now();
        auto sent = Send(File("f.bin", c.size));
        EXPECT_EQ(sent->ResultText(), "0\r\n对方拒绝接收");
        EXPECT_EQ(sent->errorState.load(), kErrorFailed);
        EXPECT_TRUE(sent->progress.finished.load());
        // The sender stops at the answer: far less than the file went out, well before the
        // receiver's drain limit would have cut it off.
        EXPECT_LT(Clock::now() - started, 5s);
        if (c.size > (64u << 20)) {
            EXPECT_LT(sent->progress.completed.load(), c.size / 4);
        }
        EXPECT_TRUE(FolderIsEmpty(dir_.path() + "/in"));
        EXPECT_EQ(receiver_.records().queue.TakeOldest(), -1) << "a record for a refused file";
    }
}

TEST_F(ConsentTest, AnUploadWaitsWhileTheUserIsAskedAndArrivesOnceAccepted) {
    const std::string folder = dir_.path() + "/in/from42";
    // Asked four times (about 150 ms of waiting, inside the deadline), then accepted.
    receiver_.events().AnswerFolderWith(
        [folder](int n) { return n < 4 ? EventAnswer::AskAgain() : EventAnswer::Text(folder); });
    const std::string path = File("yes.bin", 5u << 20);
    auto sent = Send(path);
    EXPECT_EQ(sent->ResultText(), "1\r\n{msgid:8}");
    EXPECT_TRUE(testing::SameFileContent(path, folder + "/yes.bin"));
    EXPECT_EQ(receiver_.events().EventsOf(kEventSenderFolder).size(), 5u);
    for (const auto& e : receiver_.events().EventsOf(kEventSenderFolder)) {
        EXPECT_EQ(e.value, 42);
    }
}

// A sender that does not look for an early answer (an older program) writes its whole body
// and reads the reply only then: the server drains instead of resetting, so the refusal arrives.
TEST_F(ConsentTest, TheRefusalReachesASenderThatWritesItsWholeBodyFirst) {
    receiver_.events().AnswerFolderWith([](int) { return EventAnswer::Refuse(); });
    const std::string request =
        testing::UploadRequest("u1", "big.bin", testing::PatternBytes(8u << 20, 2));
    testing::RawClient client(receiver_.port());
    ASSERT_TRUE(client.ok());
    ASSERT_TRUE(client.Send(request));
    EXPECT_EQ(client.ReadAll(10s), kRefusalReply);
    EXPECT_TRUE(FolderIsEmpty(dir_.path() + "/in"));
}

// A probe with the wrong user still gets exactly the refusal, and the connection ends as soon
// as the peer has read it.
TEST_F(ConsentTest, AWrongReceiverGetsTheRefusalAndTheConnectionEndsPromptly) {
    testing::RawClient client(receiver_.port());
    ASSERT_TRUE(client.Send(testing::RequestHead({{"CMD2", "TestLanUser"}, {"ri", "u2"}})));
    const auto started = Clock::now();
    EXPECT_EQ(client.ReadAll(10s), kRefusalReply);
    EXPECT_LT(Clock::now() - started, 1500ms);
    EXPECT_TRUE(receiver_.events().EventsOf(kEventSenderFolder).empty());
}

}  // namespace
}  // namespace zv::transfer
