// The sending side: the exact upload bytes against a recording peer, and two engines in one
// process talking over 127.0.0.1.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "base/encoding.h"
#include "fixtures/test_web_server.h"
#include "testing/temp_dir.h"
#include "transfer/command_request.h"
#include "transfer/transfer_fixture.h"
#include "transfer/transfer_list.h"
#include "transfer/upload_sender.h"
#include "transfer/wire_protocol.h"
#include "transfer/worker_thread.h"

namespace zv::transfer {
namespace {

using namespace std::chrono_literals;

// Runs an upload of path to url with the form data on a worker, as PostFiles does.
std::shared_ptr<TransferRecord> Send(const std::string& url, const std::string& path,
                                     const std::string& form) {
    SendJob job{url, path, form, CreateSendRecord(path)};
    RunUpload(job);
    return job.record;
}

// The file name is non-ASCII and the content is 100000 pattern bytes, so the multipart filename
// encoding and a body far larger than one read are both checked. The peer answers "1" for every
// request.
TEST(UploadBytes, TheRequestCarriesTheHeadersAndTheExactMultipartBody) {
    testing::TempDir dir;
    const std::string path = dir / "报告.bin";
    const std::string content = testing::PatternBytes(100000);
    testing::WriteFile(path, content);
    testing::TestWebServer peer([](const testing::ReceivedRequest&) {
        testing::FixtureReply reply;
        reply.body = "1";
        return reply;
    });
    // The expected body below holds only an x part, so si, ri and msgid from the form travel as
    // request headers while x stays a form-data field.
    auto record = Send(peer.Url("/"), path, "si=42&ri=u1&msgid=7&x=plain");
    // The result text is the peer's reply "1", then CRLF, then the msgid from the form in braces.
    EXPECT_EQ(record->ResultText(), "1\r\n{msgid:7}");
    EXPECT_EQ(record->errorState.load(), kErrorNone);
    ASSERT_EQ(peer.RequestCount(), 1u);
    const testing::ReceivedRequest request = peer.Requests()[0];
    EXPECT_EQ(request.requestLine, "POST / HTTP/1.0");
    EXPECT_EQ(request.Header("CMD2"), "SendAloneFile");
    EXPECT_EQ(request.Header("si"), "42");
    EXPECT_EQ(request.Header("ri"), "u1");
    EXPECT_EQ(request.Header("msgid"), "7");
    EXPECT_EQ(request.Header("FileLength"), "100000");
    const std::string type = request.Header("Content-Type").value_or("");
    std::smatch m;
    // The boundary changes per request, so it is captured from the header and reused to build the
    // expected body: two dashes plus 16 alphanumerics, and each delimiter in the body adds two
    // more dashes.
    ASSERT_TRUE(
        std::regex_match(type, m, std::regex("multipart/form-data; boundary=(--[0-9a-zA-Z]{16})")))
        << type;
    const std::string b = m[1];
    // The filename field carries the whole path given to Send, converted from UTF-8 to GB18030,
    // not just the last component.
    const std::string gbkPath = base::Utf8ToGb18030(path);
    // The file part has its own Content-Length, and the closing delimiter ends the body with no
    // trailing CRLF.
    const std::string expected =
        "--" + b + "\r\nContent-Disposition: form-data; name=\"x\"\r\n\r\nplain\r\n" + "--" + b +
        "\r\nContent-Disposition: form-data; name=\"fd\"; filename=\"" + gbkPath +
        "\"\r\nContent-Type: application/octet-stream\r\nContent-Length: 100000\r\n\r\n" + content +
        "\r\n--" + b + "--";
    EXPECT_EQ(request.Header("Content-Length"), std::to_string(expected.size()));
    // Compared with == instead of EXPECT_EQ so a mismatch does not print two 100000-byte strings;
    // the size check that follows gives a readable hint.
    EXPECT_TRUE(request.body == expected) << "body differs";
    EXPECT_EQ(request.body.size(), expected.size());
}

// With no content, the blank line after the part headers is directly followed by the CRLF before
// the closing delimiter, which the searched text checks. Progress still reports 100 percent.
TEST(UploadBytes, AnEmptyFileIsSentWithContentLengthZero) {
    testing::TempDir dir;
    testing::WriteFile(dir / "e", "");
    testing::TestWebServer peer([](const testing::ReceivedRequest&) {
        testing::FixtureReply reply;
        reply.body = "1";
        return reply;
    });
    auto record = Send(peer.Url("/"), dir / "e", "ri=u1&msgid=3");
    EXPECT_EQ(record->ResultText(), "1\r\n{msgid:3}");
    EXPECT_DOUBLE_EQ(record->progress.percent.load(), 100.0);
    const std::string body = peer.Requests().at(0).body;
    EXPECT_NE(body.find("Content-Length: 0\r\n\r\n\r\n--"), std::string::npos) << body;
    EXPECT_EQ(peer.Requests().at(0).Header("FileLength"), "0");
}

class TwoEngines : public ::testing::Test {
protected:
    // dir_ is declared before receiver_, so it already exists when dir_.path() is read here, and
    // receiver_ is shut down before the directory is removed.
    TwoEngines() : receiver_("u1", dir_.path() + "/in") {}

    std::shared_ptr<TransferRecord> IncomingRecord() { return receiver_.NextRecord(); }

    // A file of n bytes written in 1 MiB pieces.
    std::string BigFile(const std::string& name, size_t n) {
        const std::string path = dir_ / name;
        std::ofstream out(path, std::ios::binary);
        // One 1 MiB piece with seed 3 is written repeatedly, and the last write is cut to n -
        // done. For n = 100 MiB that is exactly 100 full pieces.
        const std::string piece = testing::PatternBytes(1 << 20, 3);
        for (size_t done = 0; done < n; done += piece.size()) {
            out.write(piece.data(), static_cast<std::streamsize>(std::min(piece.size(), n - done)));
        }
        return path;
    }

    testing::TempDir dir_;
    testing::ReceiveServer receiver_;
};

// After the sender returns, its record must show finished, all 100 MiB completed, a set end time,
// the "PostFile" address text and the send type.
TEST_F(TwoEngines, AHundredMegabyteFileArrivesEqualAndBothRecordsSucceed) {
    const std::string path = BigFile("big.bin", 100u << 20);
    auto sent = Send(receiver_.Url(), path, "si=42&ri=u1&msgid=1234567");
    EXPECT_EQ(sent->ResultText(), "1\r\n{msgid:1234567}");
    EXPECT_EQ(sent->errorState.load(), kErrorNone);
    EXPECT_TRUE(sent->progress.finished.load());
    EXPECT_EQ(sent->progress.completed.load(), 100u << 20);
    EXPECT_DOUBLE_EQ(sent->progress.percent.load(), 100.0);
    EXPECT_NE(sent->progress.endTime.load(), 0);
    EXPECT_EQ(sent->Texts().address, "PostFile");
    EXPECT_EQ(sent->type.load(), kRecordSend);

    auto received = IncomingRecord();
    ASSERT_TRUE(received);
    // The receiver's own record ends with msgid -1, while its hostName text carries the msgid and
    // si taken from the sender's headers.
    EXPECT_EQ(received->ResultText(), "1\r\n{msgid:-1}");
    EXPECT_EQ(received->Texts().hostName, "{msgid:1234567,si:42}");
    EXPECT_TRUE(testing::SameFileContent(path, dir_.path() + "/in/big.bin"));
}

// The receiver's user id is u1, so ri=someone-else makes it refuse: the sender fails with the
// refusal text and no file is written under in/.
TEST_F(TwoEngines, AWrongReceiverIsARefusedSendNotASuccess) {
    testing::WriteFile(dir_ / "small.txt", "hello");
    auto sent = Send(receiver_.Url(), dir_ / "small.txt", "si=42&ri=someone-else&msgid=5");
    EXPECT_EQ(sent->ResultText(), "0\r\n对方拒绝接收");
    EXPECT_EQ(sent->errorState.load(), kErrorFailed);
    EXPECT_TRUE(sent->progress.finished.load());
    EXPECT_FALSE(std::filesystem::exists(dir_.path() + "/in/small.txt"));
}

// 400 MiB keeps the upload running long enough to be stopped. The job is copied into the worker,
// but record is shared, so the test and the worker see the same record.
TEST_F(TwoEngines, AStoppedSendEndsCancelledWithoutEndTime) {
    const std::string path = BigFile("cancel.bin", 400u << 20);
    SendJob job{receiver_.Url(), path, "si=42&ri=u1&msgid=9", CreateSendRecord(path)};
    WorkerThread worker;
    ASSERT_TRUE(worker.Start([job] { RunUpload(job); }));
    // Stop once both sides are in the middle of the file.
    auto received = IncomingRecord();
    ASSERT_TRUE(received);
    // Stopping is requested only after the receiver has announced its record and the sender has
    // counted some bytes, so the cancel lands mid-transfer.
    ASSERT_TRUE(testing::WaitFor([&] { return job.record->progress.completed.load() > 0; }));
    job.record->jobStop.store(true);
    EXPECT_TRUE(worker.Join(20s));
    EXPECT_EQ(job.record->ResultText(), "0\r\n您已取消");
    EXPECT_EQ(job.record->errorState.load(), kErrorFailed);
    EXPECT_TRUE(job.record->progress.finished.load());
    // A cancelled send leaves endTime at 0, unlike the refused-connection case below, which sets
    // it.
    EXPECT_EQ(job.record->progress.endTime.load(), 0);
    EXPECT_LT(job.record->progress.completed.load(), 400u << 20);
    // The receiver's record of the broken upload ends as a failure, never a success.
    ASSERT_TRUE(testing::WaitFor([&] { return received->progress.finished.load(); }));
    EXPECT_EQ(received->errorState.load(), kErrorFailed);
}

TEST_F(TwoEngines, FailuresBeforeTheDataHaveTheirOwnTexts) {
    // Nobody listens on the port.
    YSocket<char> reserved;
    // Listening on port 0 picks a free port, which is read and then closed, so a later connect to
    // it is refused.
    reserved.Listen(0, 1);
    const uint16_t closedPort = reserved.LocalPort();
    reserved.Close();
    testing::WriteFile(dir_ / "a.txt", "a");
    auto nobody = Send("http://127.0.0.1:" + std::to_string(closedPort) + "/", dir_ / "a.txt",
                       "ri=u1&msgid=1");
    EXPECT_EQ(nobody->ResultText(), "0\r\n发送失败,请检查网络.");
    EXPECT_EQ(nobody->errorState.load(), kErrorFailed);
    EXPECT_NE(nobody->progress.endTime.load(), 0);
    // A folder is taken but cannot be opened.
    std::filesystem::create_directories(dir_.path() + "/folder");
    // The directory path reaches the sender, but opening it as a file fails, giving the
    // open-failure text.
    auto folder = Send(receiver_.Url(), dir_.path() + "/folder", "ri=u1&msgid=1");
    EXPECT_EQ(folder->ResultText(), "0\r\n文件打开失败,是否在使用?");
    EXPECT_EQ(folder->errorState.load(), kErrorFailed);
}

TEST_F(TwoEngines, CommandRequestsProbeAndFailWithoutAPeer) {
    // RunCommandRequest returns the peer's reply body: "1" when ri names the receiver's user,
    // empty for another user (even with the last header lacking its CRLF), and nullopt when no
    // connection could be made.
    EXPECT_EQ(RunCommandRequest(receiver_.Url(), "CMD2: TestLanUser\r\nri: u1\r\n", std::nullopt),
              "1");
    EXPECT_EQ(RunCommandRequest(receiver_.Url(), "CMD2: TestLanUser\r\nri: u2", std::nullopt), "");
    EXPECT_EQ(RunCommandRequest("http://127.0.0.1:1/", "CMD2: TestLanUser\r\n", std::nullopt),
              std::nullopt);
}

}  // namespace
}  // namespace zv::transfer
