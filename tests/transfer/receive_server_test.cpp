// The receive server against raw peers on 127.0.0.1: the exact replies, messages, uploads, and
// peers that misbehave on purpose.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <filesystem>
#include <thread>

#include "base/encoding.h"
#include "testing/temp_dir.h"
#include "transfer/transfer_fixture.h"
#include "transfer/transfer_list.h"
#include "transfer/wire_protocol.h"

namespace zv::transfer {
namespace {

using namespace std::chrono_literals;
using testing::RawClient;
using testing::ReadFile;
using testing::RequestHead;
using testing::UploadRequest;

class ReceiveServerTest : public ::testing::Test {
protected:
    ReceiveServerTest() : server_("u1", dir_.path() + "/from42") {}

    // Sends request bytes on a new connection and returns everything the server answered.
    std::string Exchange(const std::string& request) {
        RawClient client(server_.port());
        EXPECT_TRUE(client.ok());
        client.Send(request);
        return client.ReadAll(20s);
    }

    // The next record announced to the page.
    std::shared_ptr<TransferRecord> NextRecord() { return server_.NextRecord(); }

    std::string Folder() const { return dir_.path() + "/from42"; }

    testing::TempDir dir_;
    testing::ReceiveServer server_;
};

TEST_F(ReceiveServerTest, AProbeGetsExactlyOneOfTheTwoRepliesAndNoCommandGetsNothing) {
    EXPECT_EQ(Exchange(RequestHead({{"CMD2", "TestLanUser"}, {"ri", "u1"}})), kSuccessReply);
    EXPECT_EQ(Exchange(RequestHead({{"CMD2", "TestLanUser"}, {"ri", "u2"}})), kRefusalReply);
    EXPECT_EQ(Exchange(RequestHead({{"CMD2", "TestLanUser"}})), kRefusalReply);
    EXPECT_EQ(Exchange(RequestHead({{"ri", "u1"}})), "");
    EXPECT_EQ(Exchange(RequestHead({{"CMD2", "Other"}, {"ri", "u1"}})), "");
    EXPECT_EQ(Exchange(RequestHead({{"CMD2", "Other"}, {"ri", "u9"}})), kRefusalReply);
    // The user id is asked once and then remembered.
    EXPECT_EQ(server_.events().EventsOf(kEventUserId).size(), 1u);
    // A wrong receiver never reaches the folder question or a record.
    EXPECT_EQ(Exchange(UploadRequest("u2", "a.txt", "abc")), kRefusalReply);
    EXPECT_TRUE(server_.events().EventsOf(kEventSenderFolder).empty());
    EXPECT_EQ(server_.records().queue.TakeOldest(), -1);
}

TEST_F(ReceiveServerTest, AHeadSplitByShortPausesIsServedAndAnUnendedHeadIsJudgedOnWhatCame) {
    RawClient split(server_.port());
    const std::string head = RequestHead({{"CMD2", "TestLanUser"}, {"ri", "u1"}});
    split.Send(head.substr(0, 10));
    std::this_thread::sleep_for(300ms);
    split.Send(head.substr(10));
    EXPECT_EQ(split.ReadAll(), kSuccessReply);
    // No blank line: after a second's pause the lines that came are judged.
    RawClient unended(server_.port());
    unended.Send("POST / HTTP/1.0\r\nCMD2: TestLanUser\r\nri: u1\r\n");
    EXPECT_EQ(unended.ReadAll(), kSuccessReply);
}

TEST_F(ReceiveServerTest, AMessageReachesThePageInUtf8WithItsSendersId) {
    // The sender's id (si) arrives as the event's integer, cut to its low 32 bits; a sender that
    // names nobody (an older peer) gives 0.
    struct Case {
        std::string si;  // empty: no si header
        std::string text;
        int32_t value;
    };
    const Case cases[] = {
        {"", "你好, colleague", 0},
        {"42", "😀 ñ 中文", 42},
        {"4294967338", "€ and ñ", 42},  // 2^32 + 42
        {"-7", "x", -7},
    };
    for (const Case& c : cases) {
        const std::string body = base::Utf8ToGb18030(c.text);
        std::vector<std::pair<std::string, std::string>> headers{
            {"CMD2", "SendMsg"}, {"ri", "u1"}, {"Content-Length", std::to_string(body.size())}};
        if (!c.si.empty()) {
            headers.emplace_back("si", c.si);
        }
        EXPECT_EQ(Exchange(RequestHead(headers) + body), kSuccessReply) << c.text;
    }
    const auto messages = server_.events().EventsOf(kEventMessage);
    ASSERT_EQ(messages.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(messages[i].value, cases[i].value) << cases[i].text;
        EXPECT_EQ(messages[i].first, "127.0.0.1");
        EXPECT_EQ(messages[i].second, cases[i].text);
    }
    // A body that never comes, or one beyond the message limit, is refused.
    EXPECT_EQ(
        Exchange(RequestHead({{"CMD2", "SendMsg"}, {"ri", "u1"}, {"Content-Length", "99999999"}})),
        kRefusalReply);
}

TEST_F(ReceiveServerTest, AFileNamedWithCharactersGbkLacksKeepsItsName) {
    const std::string name = "😀ñ中文.txt";
    EXPECT_EQ(Exchange(UploadRequest("u1", base::Utf8ToGb18030(name), "abc")), kSuccessReply);
    EXPECT_EQ(ReadFile(Folder() + "/" + name), "abc");
    auto record = NextRecord();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->Texts().filePath, Folder() + "/" + name);
}

TEST_F(ReceiveServerTest, AnUploadLandsInTheSendersFolderWithARecord) {
    const std::string content = testing::PatternBytes(200000);
    const std::string name = base::Utf8ToGb18030("C:\\文档\\报告.bin");
    EXPECT_EQ(Exchange(UploadRequest("u1", name, content)), kSuccessReply);
    EXPECT_EQ(ReadFile(Folder() + "/报告.bin"), content);
    const auto folders = server_.events().EventsOf(kEventSenderFolder);
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders[0].value, 42);
    auto record = NextRecord();
    ASSERT_TRUE(record);
    const RecordTexts texts = record->Texts();
    EXPECT_EQ(texts.filePath, Folder() + "/报告.bin");
    EXPECT_EQ(texts.savePath, texts.filePath);
    EXPECT_EQ(texts.address, "127.0.0.1");
    EXPECT_EQ(texts.hostName, "{msgid:7,si:42}");
    EXPECT_EQ(texts.resultText, "1\r\n{msgid:-1}");
    EXPECT_FALSE(texts.fingerprint.empty());
    EXPECT_EQ(record->type.load(), kRecordReceived);
    EXPECT_EQ(record->fileSize.load(), content.size());
    EXPECT_EQ(record->progress.completed.load(), content.size());
    EXPECT_DOUBLE_EQ(record->progress.percent.load(), 100.0);
    EXPECT_TRUE(record->progress.finished.load());
    EXPECT_EQ(record->errorState.load(), kErrorNone);
    EXPECT_NE(record->progress.endTime.load(), 0);
}

TEST_F(ReceiveServerTest, HostileNamesLandInsideTheFolder) {
    const char* names[] = {"..\\..\\x", "/etc/x", "../../y", "a/../../../z"};
    const char* expected[] = {"x", "x (2)", "y", "a/z"};
    for (size_t i = 0; i < std::size(names); ++i) {
        EXPECT_EQ(Exchange(UploadRequest("u1", names[i], names[i])), kSuccessReply) << names[i];
        EXPECT_EQ(ReadFile(Folder() + "/" + expected[i]), names[i]);
    }
    // Nothing was written next to the folder or above it.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.path())) {
        const std::string path = entry.path().string();
        EXPECT_EQ(path.rfind(Folder(), 0), 0u) << path;
    }
    // A name with nothing safe in it is not stored at all.
    EXPECT_EQ(Exchange(UploadRequest("u1", "..\\..", "zz")), "");
}

TEST_F(ReceiveServerTest, AnExistingFileIsNeverReplacedAndAnEmptyOneIsCreated) {
    std::filesystem::create_directories(Folder());
    testing::WriteFile(Folder() + "/same.txt", std::string(5000, 'o'));
    testing::WriteFile(Folder() + "/same (2).txt", "taken too");
    EXPECT_EQ(Exchange(UploadRequest("u1", "same.txt", "new")), kSuccessReply);
    EXPECT_EQ(ReadFile(Folder() + "/same.txt"), std::string(5000, 'o'));
    EXPECT_EQ(ReadFile(Folder() + "/same (2).txt"), "taken too");
    EXPECT_EQ(ReadFile(Folder() + "/same (3).txt"), "new");
    auto record = NextRecord();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->Texts().filePath, Folder() + "/same (3).txt");
    EXPECT_EQ(record->Texts().savePath, Folder() + "/same (3).txt");

    const std::string request = UploadRequest("u1", "empty.txt", "");
    EXPECT_NE(request.find("Content-Length: 0\r\n\r\n\r\n"), std::string::npos);
    EXPECT_EQ(Exchange(request), kSuccessReply);
    EXPECT_TRUE(std::filesystem::is_regular_file(Folder() + "/empty.txt"));
    EXPECT_EQ(ReadFile(Folder() + "/empty.txt"), "");
    record = NextRecord();
    ASSERT_TRUE(record);
    EXPECT_DOUBLE_EQ(record->progress.percent.load(), 100.0);
    EXPECT_EQ(record->ResultText(), "1\r\n{msgid:-1}");
    // Only the finished files are in the folder: no temporary file is left behind.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(Folder())) {
        ++entries;
    }
    EXPECT_EQ(entries, 4u);
}

TEST_F(ReceiveServerTest, AFileThatArrivesShortIsNeverASuccess) {
    const std::string full = UploadRequest("u1", "short.bin", testing::PatternBytes(100000));
    RawClient client(server_.port());
    client.Send(full.substr(0, full.size() - 60000));
    client.Close();  // the sender goes away in the middle
    auto record = NextRecord();
    ASSERT_TRUE(record);
    ASSERT_TRUE(testing::WaitFor([&] { return record->progress.finished.load(); }));
    EXPECT_EQ(record->ResultText(), "0\r\n接受失败");
    EXPECT_EQ(record->errorState.load(), kErrorFailed);

    // Announced length larger than the file part: the part arrives whole, the file is short.
    std::string lying = UploadRequest("u1", "lying.bin", "abc");
    const size_t at = lying.find("FileLength: 3");
    lying.replace(at, 13, "FileLength: 9");
    EXPECT_EQ(Exchange(lying), kRefusalReply);
    record = NextRecord();
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->progress.finished.load());
    EXPECT_EQ(record->errorState.load(), kErrorFailed);
}

TEST_F(ReceiveServerTest, AHugeHeadIsCutOffAndTheServerGoesOnServing) {
    RawClient flood(server_.port());
    const std::string chunk(1 << 20, 'a');
    size_t sent = 0;
    while (sent < 100u * chunk.size() && flood.Send(chunk)) {
        sent += chunk.size();
    }
    EXPECT_LT(sent, 100u * chunk.size());  // the server closed long before 100 MB
    EXPECT_EQ(Exchange(RequestHead({{"CMD2", "TestLanUser"}, {"ri", "u1"}})), kSuccessReply);
}

TEST_F(ReceiveServerTest, ThousandIdleConnectionsDoNotStopARealTransfer) {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 8192);
    setrlimit(RLIMIT_NOFILE, &limit);
    ASSERT_GE(limit.rlim_cur, 2200u) << "too few descriptors for this test";

    // A thousand connections that never send a byte, opened at once from another address.
    std::vector<testing::IdleConnection> idle;
    for (int i = 0; i < 1000; ++i) {
        idle.emplace_back(server_.port(), "127.0.0.2");
    }
    std::this_thread::sleep_for(100ms);
    const int busy = server_.server().BusyConnections();
    const std::string content = testing::PatternBytes(3 << 20);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Exchange(UploadRequest("u1", "real.bin", content)), kSuccessReply);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(ReadFile(Folder() + "/real.bin"), content);
    EXPECT_LE(server_.server().BusyConnections(), ServerLimits{}.maxConnections);
    EXPECT_LT(took, 20s);
    std::cout << "real transfer among 1000 idle connections (" << busy << " being served) took "
              << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms\n";
}

TEST_F(ReceiveServerTest, TwentyUploadsAtOnceAreAllAnsweredAndGrowThePoolWhichIsThenReused) {
    auto round = [&](int base) {
        std::vector<std::thread> senders;
        std::atomic<int> ok{0};
        for (int i = 0; i < 20; ++i) {
            senders.emplace_back([&, i] {
                const std::string name = "f" + std::to_string(base + i);
                // Every upload is answered, each on its first try.
                if (Exchange(UploadRequest("u1", name, testing::PatternBytes(300000, i))) ==
                    kSuccessReply) {
                    ++ok;
                }
            });
        }
        for (auto& t : senders) {
            t.join();
        }
        // The round is over once the server has put every object back.
        testing::WaitFor([&] { return server_.server().BusyConnections() == 0; });
        return ok.load();
    };
    EXPECT_EQ(round(0), 20);
    const size_t pool = server_.server().PoolSize();
    EXPECT_GE(pool, 2u);
    EXPECT_LE(pool, 21u);
    EXPECT_EQ(round(100), 20);
    EXPECT_LE(server_.server().PoolSize(), 21u);
    EXPECT_EQ(ReadFile(Folder() + "/f119"), testing::PatternBytes(300000, 19));
}

TEST_F(ReceiveServerTest, APeerWhoseHeadStartsLateIsStillServed) {
    // Under load a connection can be accepted well before its first bytes arrive (its data
    // waits for a retransmission when the accept queue was full): the first byte of a head
    // gets more than the one second allowed between two bytes.
    RawClient late(server_.port());
    std::this_thread::sleep_for(1500ms);
    late.Send(RequestHead({{"CMD2", "TestLanUser"}, {"ri", "u1"}}));
    EXPECT_EQ(late.ReadAll(), kSuccessReply);
}

TEST_F(ReceiveServerTest, StartingTwiceIsRefusedAndAStoppedServerStartsAgain) {
    auto& server = server_.server();
    EXPECT_TRUE(server.IsListening());
    EXPECT_FALSE(server.StartListening(0));
    const uint16_t port = server.BoundPort();
    server.StopListening();
    EXPECT_FALSE(server.IsListening());
    EXPECT_FALSE(RawClient(port).ok());
    EXPECT_FALSE(server.HoldsListeningThread());  // stopping released it
    EXPECT_TRUE(server.StartListening(port));
    EXPECT_TRUE(server.IsListening());
    EXPECT_EQ(Exchange(RequestHead({{"CMD2", "TestLanUser"}, {"ri", "u1"}})), kSuccessReply);
}

// StartListening returns as soon as the listening thread has reported its failed start, while
// that thread may still be on its way out: the server must not count it as listening then
// (it once did, when the listening state was the thread's liveness, in most rounds). Several
// rounds, so that such a window shows.
TEST(ReceiveServerPort, APortInUseEndsTheListeningThreadAtOnce) {
    YSocket<char> holder;
    holder.Listen(0, 5);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        YServerListen<YFTrans_Recv> server;
        EXPECT_TRUE(server.StartListening(holder.LocalPort()));
        EXPECT_FALSE(server.IsListening());
        EXPECT_TRUE(server.HoldsListeningThread());
        server.ReleaseEndedThread();
        EXPECT_FALSE(server.HoldsListeningThread());
        EXPECT_FALSE(server.IsListening());
    }
}

// The limits are settings: lowered here so that their effect shows in a second or two.
TEST(ReceiveServerLimits, AnAddressHoldsItsShareOfSlotsAndATricklingHeadIsCutOff) {
    testing::TempDir dir;
    ServerLimits limits;
    limits.maxPerAddress = 2;
    limits.headSeconds = 2;
    testing::ReceiveServer server("u1", dir.path(), limits);
    const std::string probe = RequestHead({{"CMD2", "TestLanUser"}, {"ri", "u1"}});

    // Two silent connections from one address take its share; a third from there is closed at
    // once, while another address is served.
    RawClient first(server.port(), "127.0.0.2");
    RawClient second(server.port(), "127.0.0.2");
    ASSERT_TRUE(testing::WaitFor([&] { return server.server().BusyConnections() == 2; }));
    RawClient third(server.port(), "127.0.0.2");
    third.Send(probe);
    EXPECT_EQ(third.ReadAll(3s), "");
    RawClient other(server.port(), "127.0.0.3");
    other.Send(probe);
    EXPECT_EQ(other.ReadAll(), kSuccessReply);
    first.Close();
    second.Close();

    // A head that keeps trickling (a byte every 300 ms) is dropped after the whole-head limit,
    // unanswered, long before it would have ended.
    RawClient trickle(server.port());
    const auto start = std::chrono::steady_clock::now();
    bool closed = false;
    for (size_t at = 0; at < probe.size() && !closed; ++at) {
        trickle.Send(probe.substr(at, 1));
        closed = trickle.PeerClosed(300ms);
    }
    EXPECT_TRUE(closed);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

}  // namespace
}  // namespace zv::transfer
