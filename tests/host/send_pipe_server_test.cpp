// The send pipe server over real sockets in a private runtime folder.
#include "host/send_pipe_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "base/encoding.h"
#include "pipe/pipe_header.h"
#include "pipe/y_pipe.h"
#include "testing/temp_dir.h"

namespace zv::host {
namespace {

using namespace std::chrono_literals;

constexpr const char* kPipe = "zv2_pipe_send";

// Counts what the server reports, so a test can wait for it.
class Events {
public:
    SendPipeEvents Sink() {
        return {[this] { Add(front_); }, [this] { Add(hide_); }, [this] { Add(texts_); }};
    }
    // Waits until the three counters reach at least the given values.
    bool WaitFor(int front, int hide, int texts) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(
            lock, 5s, [&] { return front_ >= front && hide_ >= hide && texts_ >= texts; });
    }
    std::tuple<int, int, int> Counts() {
        std::lock_guard lock(mutex_);
        return {front_, hide_, texts_};
    }

private:
    void Add(int& counter) {
        std::lock_guard lock(mutex_);
        ++counter;
        changed_.notify_all();
    }
    std::mutex mutex_;
    std::condition_variable changed_;
    int front_ = 0, hide_ = 0, texts_ = 0;
};

class SendPipeServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.Start());
        // Once a client gets through, the server is up (a connection without a head is dropped).
        pipe::YPipe probe;
        Connect(probe);
    }

    // Connects, retrying while the server thread sets up its instance.
    static void Connect(pipe::YPipe& client) {
        for (int i = 0; i < 200 && !client.Open(kPipe); ++i) {
            std::this_thread::sleep_for(10ms);
        }
        ASSERT_TRUE(client.isOpen);
    }
    static std::string Head(uint32_t command, uint32_t length, uint32_t control) {
        pipe::PipeHeader header;
        header.command = command;
        header.length = length;
        header.control = control;
        const auto bytes = header.Encode();
        return std::string(bytes.data(), bytes.size());
    }
    // One message, written in the given pieces with pauses between them; then disconnects.
    static void SendPieces(const std::vector<std::string>& pieces) {
        pipe::YPipe client;
        Connect(client);
        for (size_t i = 0; i < pieces.size(); ++i) {
            if (i > 0) {
                std::this_thread::sleep_for(30ms);
            }
            ASSERT_EQ(client.Write(pieces[i].data(), pieces[i].size(), true), pieces[i].size());
        }
    }
    static void Send(uint32_t command, const std::string& body, uint32_t control = 0) {
        SendPieces({Head(command, static_cast<uint32_t>(body.size()), control) + body});
    }

    testing::TempHome home_;
    Events events_;
    std::shared_ptr<PendingPipeTexts> texts_ = std::make_shared<PendingPipeTexts>();
    SendPipeServer server_{kPipe, texts_, events_.Sink()};
};

TEST_F(SendPipeServerTest, TextMessagesAreQueuedInOrder) {
    // The client routine of the program itself, then a head delivered in three pieces.
    ASSERT_TRUE(pipe::SendPipeMessage("C:\\中文|", 0, pipe::kCommandSendFiles, kPipe));
    const std::string head = Head(12345, 2, 0);
    SendPieces({head.substr(0, 3), head.substr(3, 10), head.substr(13) + "x", "|"});
    ASSERT_TRUE(events_.WaitFor(0, 0, 2));

    const auto records = texts_->Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].command, pipe::kCommandSendFiles);
    EXPECT_EQ(records[0].text, base::Utf8ToGb18030("C:\\中文|"));
    EXPECT_EQ(records[0].length, records[0].text->size());
    EXPECT_EQ(records[0].handled, 0u);
    EXPECT_EQ(records[1].command, 12345u);
    EXPECT_EQ(records[1].text, "x|");
    EXPECT_EQ(events_.Counts(), std::make_tuple(0, 0, 2));
}

TEST_F(SendPipeServerTest, WindowCommands) {
    Send(1, "");
    Send(2, "");
    Send(pipe::kCommandSendFiles, "");  // no body: a window command that does nothing
    Send(1, "dropped body", 1);         // a control message's body is dropped
    Send(5, "ignored", 1);
    Send(2, "", 0x01000000);  // any non-zero control
    Send(99, "after");        // served after all of the above
    ASSERT_TRUE(events_.WaitFor(2, 2, 1));
    EXPECT_EQ(events_.Counts(), std::make_tuple(2, 2, 1));
    const auto records = texts_->Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, "after");
}

TEST_F(SendPipeServerTest, BadHeadsEndOnlyTheirConnection) {
    {
        // A head announcing far more than any selection: the server drops the connection at
        // once instead of allocating and waiting for the body, while this client still holds
        // its end open.
        pipe::YPipe client;
        Connect(client);
        const std::string head = Head(1, 0xFFFFFFF0u, 0);
        ASSERT_EQ(client.Write(head.data(), head.size(), true), head.size());
        char byte = 0;
        EXPECT_EQ(client.Read(&byte, 1, false), 0u);
    }
    {
        pipe::YPipe client;
        Connect(client);
        const std::string head = Head(1, kMaxPipeBody + 1, 0);
        ASSERT_EQ(client.Write(head.data(), head.size(), true), head.size());
        char byte = 0;
        EXPECT_EQ(client.Read(&byte, 1, false), 0u);
    }
    SendPieces({"short"});  // a head cut off
    {
        pipe::YPipe silent;  // connects and leaves without a byte
        Connect(silent);
    }
    // A body shorter than its head says is passed on as read.
    SendPieces({Head(7, 100, 0) + "abc"});
    Send(8, "next");
    ASSERT_TRUE(events_.WaitFor(0, 0, 2));
    const auto records = texts_->Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].text, "abc");
    EXPECT_EQ(records[0].length, 100u);
    EXPECT_EQ(records[1].text, "next");
    EXPECT_EQ(events_.Counts(), std::make_tuple(0, 0, 2));
}

TEST_F(SendPipeServerTest, StopAndStartCyclesJoin) {
    for (int i = 0; i < 5; ++i) {
        Send(1, "");
        ASSERT_TRUE(events_.WaitFor(i + 1, 0, 0));
        // A server waiting for a client is woken and joined well within the deadline.
        const auto before = std::chrono::steady_clock::now();
        EXPECT_TRUE(server_.Stop());
        EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
        EXPECT_FALSE(server_.IsRunning());
        pipe::YPipe client;
        EXPECT_FALSE(client.Open(kPipe));  // nobody serves the name any more
        ASSERT_TRUE(server_.Start());
        EXPECT_FALSE(server_.Start());  // one thread at a time
    }
    // The wake-up connections were never taken for messages.
    EXPECT_EQ(events_.Counts(), std::make_tuple(5, 0, 0));
    EXPECT_TRUE(texts_->Records().empty());
}

TEST_F(SendPipeServerTest, StopsWhileAnotherServerHoldsTheName) {
    // A second program's server retries while the first holds the name, and stops promptly.
    SendPipeServer second(kPipe, std::make_shared<PendingPipeTexts>(), {});
    ASSERT_TRUE(second.Start());
    Send(1, "");
    ASSERT_TRUE(events_.WaitFor(1, 0, 0));
    EXPECT_TRUE(second.Stop());
    Send(2, "");
    EXPECT_TRUE(events_.WaitFor(1, 1, 0));
}

}  // namespace
}  // namespace zv::host
