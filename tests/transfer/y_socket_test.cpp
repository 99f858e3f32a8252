// The socket layer's read, write and line rules on a loopback connection.
#include "transfer/y_socket.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "transfer/transfer_fixture.h"

namespace zv::transfer {
namespace {

using namespace std::chrono_literals;

// A listening YSocket, a raw client connected to it, and the accepted YSocket.
class SocketTest : public ::testing::Test {
protected:
    // Port 0 lets the system pick a free port, which LocalPort reads back for the client.
    // Accepting in the constructor gives each test a connected pair before its body runs.
    SocketTest() {
        listener_.Listen(0, 5);
        client_ = std::make_unique<testing::RawClient>(listener_.LocalPort());
        EXPECT_TRUE(listener_.Accept(accepted_));
    }

    YSocket<char> listener_;
    std::unique_ptr<testing::RawClient> client_;
    YSocket<char> accepted_;
};

// A zero-length read returns 0 at once even with kWaitForever. The 10000 bytes may arrive in
// several slices, and ReadExact keeps reading until all of them are in.
TEST_F(SocketTest, ReadExactTakesAllBytesAcrossSlicesAndNothingForZero) {
    char none = 'x';
    EXPECT_EQ(accepted_.ReadExact(&none, 0, kWaitForever), 0u);  // returns at once
    const std::string data = testing::PatternBytes(10000);
    ASSERT_TRUE(client_->Send(data));
    std::string got(10000, '\0');
    EXPECT_EQ(accepted_.ReadExact(got.data(), got.size(), 5), 10000u);
    EXPECT_EQ(got, data);
    EXPECT_EQ(accepted_.state(), YSocket<char>::kConnected);
    EXPECT_EQ(accepted_.PeerAddressText(), "127.0.0.1");
}

// Three endings: a stall partway through gives 0 rather than the bytes read so far, a poll with T
// = 0 that cannot finish gives 0, and a clean close by the peer gives the short count actually
// read.
TEST_F(SocketTest, ReadExactFailsOnAPauseInsideAndReturnsAShortCountWhenThePeerCloses) {
    std::string buffer(200, '\0');
    ASSERT_TRUE(client_->Send(std::string(50, 'a')));
    const auto start = std::chrono::steady_clock::now();
    // Only 50 of the 100 bytes ever come. The read must give up well before the 10 s passed as T,
    // so the wait once bytes have started arriving is not T.
    EXPECT_EQ(accepted_.ReadExact(buffer.data(), 100, 10), 0u);  // a pause of over a second
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    // With T = 0 the follow-up waits are polls.
    ASSERT_TRUE(client_->Send(std::string(50, 'b')));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(accepted_.ReadExact(buffer.data(), 100, 0), 0u);
    // A clean close after 100 of 200 bytes.
    ASSERT_TRUE(client_->Send(std::string(100, 'c')));
    client_->Close();
    EXPECT_EQ(accepted_.ReadExact(buffer.data(), 200, 5), 100u);
    // Nothing more: ReadAvailable on the closed connection returns 0 without spinning.
    EXPECT_EQ(accepted_.ReadAvailable(buffer.data(), 1, 5), 0u);
}

// The count includes the CRLF. Without a CRLF in time, 0 is returned but the partial text stays in
// line. Past the length limit, reading stops at exactly that many bytes and 0 is returned.
TEST_F(SocketTest, ReadLineNeedsCrLfWithinTheTimeOutAndTheLengthLimit) {
    std::string line;
    ASSERT_TRUE(client_->Send("abc\r\n"));
    EXPECT_EQ(accepted_.ReadLine(line, 5), 5u);
    EXPECT_EQ(line, "abc\r\n");
    ASSERT_TRUE(client_->Send("abc"));
    EXPECT_EQ(accepted_.ReadLine(line, 1), 0u);
    EXPECT_EQ(line, "abc");
    ASSERT_TRUE(client_->Send(std::string(5000, 'z') + "\r\n"));
    EXPECT_EQ(accepted_.ReadLine(line, 5, 4096), 0u);  // longer than allowed
    EXPECT_EQ(line.size(), 4096u);
}

TEST_F(SocketTest, WriteAllDeliversEveryByte) {
    const std::string data = testing::PatternBytes(300000);
    std::string received;
    // Draining on another thread keeps the 300000-byte WriteAll from stalling on full buffers.
    // Closing afterwards lets ReadAll see the end.
    std::thread reader([&] { received = client_->ReadAll(5s); });
    EXPECT_EQ(accepted_.WriteAll(data, 5), data.size());
    accepted_.Close();
    reader.join();
    EXPECT_EQ(received, data);
}

// Early sends can still land in buffers before the reset is noticed, so 1 MiB writes are repeated
// up to 50 times until one raises.
TEST_F(SocketTest, AFailingSendRaisesTheCodeCommaTagAndMessage) {
    client_.reset();  // the peer goes away; the next sends meet a reset
    std::this_thread::sleep_for(50ms);
    std::string text;
    try {
        const std::string data(1 << 20, 'x');
        for (int i = 0; i < 50 && text.empty(); ++i) {
            accepted_.WriteAll(data, 1);
        }
    } catch (const SocketError& e) {
        text = e.what();
    }
    ASSERT_FALSE(text.empty());
    const std::string code = std::to_string(accepted_.lastError());
    EXPECT_TRUE(accepted_.lastError() == EPIPE || accepted_.lastError() == ECONNRESET) << text;
    // 13 is the length of ",Write.no.1: ". The text is the code, the tag, then the system message,
    // and errorText keeps the same text.
    EXPECT_EQ(text.substr(0, code.size() + 13), code + ",Write.no.1: ") << text;
    EXPECT_EQ(text, accepted_.errorText());
}

// ThrowLastError reads errno. A tag holding %s gets the message put there, any other tag gets it
// appended, and errno 0 raises nothing. 104 and 98 are the Linux values of these codes.
TEST(SocketErrorText, TagTakesTheMessageAtPercentSOrAfterIt) {
    YSocket<char> socket;
    const auto raised = [&](int code, const char* tag) -> std::string {
        errno = code;
        try {
            socket.ThrowLastError(tag);
        } catch (const SocketError& e) {
            return e.what();
        }
        return "<nothing raised>";
    };
    EXPECT_EQ(raised(ECONNRESET, "Read.no.1:"), "104,Read.no.1:Connection reset by peer");
    EXPECT_EQ(raised(EADDRINUSE, "Bind.no.1:%s!"), "98,Bind.no.1:Address already in use!");
    EXPECT_EQ(raised(0, "Listen"), "<nothing raised>");
}

TEST(SocketClose, ANeverOpenedSocketClosesQuietly) {
    YSocket<char> socket;
    // Close on a socket that was never opened still returns 1 and leaves handle -1 and the closed
    // state.
    EXPECT_EQ(socket.Close(), 1);
    EXPECT_EQ(socket.handle(), -1);
    EXPECT_EQ(socket.state(), YSocket<char>::kClosed);
}

TEST(SocketListen, ABusyPortRaisesTheBindTag) {
    YSocket<char> first;
    first.Listen(0, 5);
    YSocket<char> second;
    try {
        // The same port is taken, so the bind fails. Its tag has no %s, so the message is simply
        // appended.
        second.Listen(first.LocalPort(), 5);
        ADD_FAILURE() << "bound twice";
    } catch (const SocketError& e) {
        EXPECT_EQ(std::string(e.what()), "98,Bind.no.1:Address already in use");
    }
}

}  // namespace
}  // namespace zv::transfer
