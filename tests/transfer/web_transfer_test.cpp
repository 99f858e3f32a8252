// Uploads and downloads through the office server against the fixture server on 127.0.0.1:
// resume after a cut, cancel, and every kind of bad answer ending the record as a failure.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "fixtures/office_server.h"
#include "testing/temp_dir.h"
#include "transfer/web_download.h"
#include "transfer/web_upload.h"

namespace zv::transfer {
namespace {

using namespace std::chrono_literals;
using testing::OfficeServer;

// A file of n bytes of a pattern that does not repeat within a chunk.
void WritePatternFile(const std::string& path, uint64_t n) {
    // Opened in binary mode so the bytes go to disk unchanged. The generator always starts from
    // the same state, so two files written with the same n have the same content, and each
    // megabyte block is filled afresh, so blocks differ from one another.
    std::ofstream out(path, std::ios::binary);
    std::vector<char> block(1 << 20);
    uint32_t x = 12345;
    for (uint64_t written = 0; written < n;) {
        for (char& c : block) {
            // An unsigned step that wraps modulo 2^32; only bits 24 to 31 of the state become the
            // output byte.
            x = x * 1103515245u + 12345u;
            c = static_cast<char>(x >> 24);
        }
        // The last block is cut to what remains: for n = 3 MiB + 77, three whole blocks are
        // written, then 77 bytes of a fourth.
        const auto take = static_cast<size_t>(std::min<uint64_t>(block.size(), n - written));
        out.write(block.data(), static_cast<std::streamsize>(take));
        written += take;
    }
}

// Stands in as the job's sleeper, so the retry and back-off waits of a run take no time.
void NoSleep(std::chrono::milliseconds) {}

struct Outcome {
    int32_t errorState;
    std::string message;
    bool finished;
};

// Reads the atomic fields once after the run, so a test compares one snapshot rather than values
// read at different moments.
Outcome OutcomeOf(const TransferRecord& record) {
    return {record.errorState.load(), record.ResultText(), record.progress.finished.load()};
}

class WebTransferTest : public ::testing::Test {
protected:
    // A job aimed at the fixture's /upload, with a send record made for the path. The 10 ms retry
    // wait, the 2 s time-out and NoSleep keep failing cases short.
    WebUploadJob UploadJob(const std::string& path, size_t chunkBytes) {
        WebUploadJob job;
        job.url = server_.Url("/upload");
        job.path = path;
        // The folder value is not ASCII, so the form must carry non-ASCII text.
        job.formData = "user=u1&folder=共享";
        job.chunkBytes = chunkBytes;
        job.record = CreateWebRecord(path, kRecordSend);
        job.retryWait = 10ms;
        job.timeout = 2s;
        job.sleeper = NoSleep;
        return job;
    }

    testing::TempDir dir_;
    // Declared after dir_ because members are built in declaration order, and the server's store
    // path lives in that folder.
    OfficeServer server_{dir_ / "stored.bin"};
};

TEST_F(WebTransferTest, LargeUploadCutAt40PercentResumesFromTheServersOffset) {
    // 300 MiB in 4 MiB chunks makes 75 chunks; the cut at 40 % lands at byte 125829120.
    constexpr uint64_t kSize = 300ull * 1024 * 1024;
    const std::string source = dir_ / "big.bin";
    WritePatternFile(source, kSize);
    server_.CutUploadAt(kSize * 40 / 100);
    WebUploadJob job = UploadJob(source, 4 * 1024 * 1024);
    RunWebUpload(job);

    const Outcome outcome = OutcomeOf(*job.record);
    EXPECT_EQ(outcome.errorState, kErrorNone);
    EXPECT_EQ(outcome.message, "上传完成");
    EXPECT_TRUE(outcome.finished);
    EXPECT_EQ(job.record->progress.percent.load(), 100.0);
    EXPECT_EQ(job.record->progress.completed.load(), kSize);
    // Exactly one cut: resuming must not cause further cuts.
    EXPECT_EQ(server_.CutCount(), 1);
    EXPECT_TRUE(testing::SameFileContent(source, dir_ / "stored.bin"));

    // After the cut the sender asked at the chunk's start, was told the server's offset (half a
    // chunk further) and went on from there; every chunk carried the fields and the headers.
    const auto requests = server_.Requests();
    // Each request's ZVSPOS becomes one entry, and a request without it counts as 0, so the order
    // of positions mirrors the order of sends.
    std::vector<uint64_t> positions;
    for (const auto& r : requests) {
        positions.push_back(std::stoull(r.Header("ZVSPOS").value_or("0")));
        EXPECT_EQ(r.Header("ZVFLEN"), std::to_string(kSize));
        EXPECT_EQ(r.Header("ZVFMD"), job.record->Texts().fingerprint);
    }
    // The first two equal neighbours are the cut chunk and the repeat sent at the same start after
    // the cut. Two places on is the send at the offset the server returned, which the test expects
    // 2 MiB (half a chunk) further.
    const auto cut = std::adjacent_find(positions.begin(), positions.end());
    ASSERT_NE(cut, positions.end()) << "the cut chunk was sent again";
    ASSERT_NE(cut + 2, positions.end());
    EXPECT_EQ(*(cut + 2), *cut + 2 * 1024 * 1024);
    // The cut chunk starts no more than one chunk before the 40 % point.
    EXPECT_GE(*cut, kSize * 40 / 100 - 4 * 1024 * 1024);
}

TEST_F(WebTransferTest, ChunkCarriesTheFormAndTheFilePart) {
    const std::string source = dir_ / "报告.txt";
    testing::WriteFile(source, std::string(40000, 'x'));
    // No delay on answers here, so this case runs at full speed.
    server_.DelayAnswers(0ms);
    WebUploadJob job = UploadJob(source, 16384);
    RunWebUpload(job);
    EXPECT_EQ(OutcomeOf(*job.record).errorState, kErrorNone);
    const auto requests = server_.Requests();
    // With 16384-byte chunks, 40000 bytes split into 16384 + 16384 + 7232, so the third request
    // starts at 2 × 16384 = 32768.
    ASSERT_EQ(requests.size(), 3u);  // 16384 + 16384 + 7232
    EXPECT_EQ(requests[2].Header("ZVSPOS"), "32768");
    EXPECT_TRUE(testing::SameFileContent(source, dir_ / "stored.bin"));
}

// With zero bytes there is nothing to send, yet the record still ends at 100 %, with no requests
// reaching the server.
TEST_F(WebTransferTest, EmptyFileSendsNothingAndEndsAtHundredPercent) {
    const std::string source = dir_ / "empty.txt";
    testing::WriteFile(source, "");
    WebUploadJob job = UploadJob(source, 16384);
    RunWebUpload(job);
    EXPECT_EQ(OutcomeOf(*job.record).errorState, kErrorNone);
    EXPECT_EQ(job.record->progress.percent.load(), 100.0);
    EXPECT_EQ(server_.Requests().size(), 0u);
}

TEST_F(WebTransferTest, MissingFileEndsWithTheOpenFailure) {
    WebUploadJob job = UploadJob(dir_ / "gone.bin", 16384);
    RunWebUpload(job);
    const Outcome outcome = OutcomeOf(*job.record);
    EXPECT_EQ(outcome.errorState, kErrorFailed);
    // The record keeps the fixed open-failure text rather than a system message.
    EXPECT_EQ(outcome.message, kWebOpenFailed);
}

// Each case sets the server's reply text and delay. Every case must end the record as finished,
// short of 100 %, and within 6 s. Only the unanswered case gives the timed-out state, and its
// message is the network error text rather than the timed-out text.
TEST_F(WebTransferTest, BadServerAnswersEndTheUploadAsAFailureInTime) {
    struct Case {
        const char* what;
        std::optional<std::string> answer;  // a fixed reply text
        std::chrono::milliseconds delay;
        int32_t errorState;
        std::string message;
    };
    const std::string gbkRefusal = "0\r\n\xBE\xDC\xBE\xF8";  // "拒绝" in GBK
    const std::vector<Case> cases = {
        {"no line end", "garbage without a line end", 0ms, kErrorFailed,
         "garbage without a line end"},
        {"refused (UTF-8)", "0\r\n拒绝接收", 0ms, kErrorFailed, "0\r\n拒绝接收"},
        {"refused (GBK)", gbkRefusal, 0ms, kErrorFailed, "0\r\n拒绝"},
        {"negative number", "-3\r\n5\r\nno", 0ms, kErrorFailed, "-3\r\n5\r\nno"},
        {"offset line missing", "1\r\n65536", 0ms, kErrorFailed, "65536"},
        {"offset beyond the file", "1\r\n999999999\r\nok", 0ms, kErrorFailed,
         std::string(kWebNetworkError)},
        {"negative offset", "1\r\n-20\r\nok", 0ms, kErrorFailed, std::string(kWebNetworkError)},
        {"steered back for ever", "1\r\n1\r\nagain", 0ms, kErrorFailed,
         std::string(kWebNetworkError)},
        {"empty reply", "", 0ms, kErrorFailed, std::string(kWebTimedOut)},
        {"no answer", std::nullopt, 5s, kErrorTimedOut, std::string(kWebNetworkError)},
    };
    const std::string source = dir_ / "small.bin";
    testing::WriteFile(source, std::string(50000, 'y'));
    // The reply and the delay are set again for each case, so nothing carries over from the case
    // before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server_.AnswerUploadsWith(c.answer);
        server_.DelayAnswers(c.delay);
        WebUploadJob job = UploadJob(source, 16384);
        const auto started = std::chrono::steady_clock::now();
        RunWebUpload(job);
        const Outcome outcome = OutcomeOf(*job.record);
        EXPECT_EQ(outcome.errorState, c.errorState);
        EXPECT_EQ(outcome.message, c.message);
        EXPECT_TRUE(outcome.finished);
        // Short of 100 %: no failing case may leave the record looking complete.
        EXPECT_LT(job.record->progress.percent.load(), 100.0);
        // The time-out is 2 s; the access-type switch may ask twice.
        EXPECT_LT(std::chrono::steady_clock::now() - started, 6s);
    }
}

TEST_F(WebTransferTest, ServerErrorAndRepeatedCutsEndTheUpload) {
    const std::string source = dir_ / "small.bin";
    testing::WriteFile(source, std::string(50000, 'y'));
    // Every chunk cut: the same chunk is sent a few times, then the upload gives up.
    WebUploadJob cutJob = UploadJob(source, 16384);
    // Three attempts per chunk, so the count of requests below depends on this value.
    cutJob.maxAttempts = 3;
    server_.AnswerUploadsWith(std::nullopt);
    // A second server that drops each connection without a reply; the job is pointed at it instead
    // of the fixture.
    testing::TestWebServer closing([](const testing::ReceivedRequest&) {
        testing::FixtureReply reply;
        reply.closeWithoutReply = true;
        return reply;
    });
    cutJob.url = closing.Url("/upload");
    RunWebUpload(cutJob);
    EXPECT_EQ(OutcomeOf(*cutJob.record).errorState, kErrorFailed);
    EXPECT_EQ(OutcomeOf(*cutJob.record).message, kWebNetworkError);
    // Each send is one request and, after the failure, one more with the other access type.
    EXPECT_EQ(closing.RequestCount(), 6u);

    // A server that only redirects: the same chunk a few times, then the failure.
    WebUploadJob loopJob = UploadJob(source, 16384);
    loopJob.maxAttempts = 3;
    // /loop only redirects; with three attempts the upload still ends with the network error text.
    loopJob.url = server_.Url("/loop");
    RunWebUpload(loopJob);
    EXPECT_EQ(OutcomeOf(*loopJob.record).errorState, kErrorFailed);
    EXPECT_EQ(OutcomeOf(*loopJob.record).message, kWebNetworkError);

    // Status 500 with a body that would otherwise read as success at offset 0. The single request
    // counted below shows that this status is neither retried nor sent again with the other access
    // type.
    testing::TestWebServer failing([](const testing::ReceivedRequest&) {
        testing::FixtureReply reply;
        reply.status = 500;
        reply.body = "1\r\n0\r\n";
        return reply;
    });
    WebUploadJob errorJob = UploadJob(source, 16384);
    errorJob.url = failing.Url("/upload");
    RunWebUpload(errorJob);
    EXPECT_EQ(OutcomeOf(*errorJob.record).errorState, kErrorFailed);
    EXPECT_EQ(OutcomeOf(*errorJob.record).message, kWebNetworkError);
    EXPECT_EQ(failing.RequestCount(), 1u);
}

TEST_F(WebTransferTest, RangedDownloadResumesAfterACutAndEqualsTheSource) {
    const std::string sourcePath = dir_ / "source.bin";
    // 3 MiB + 77 bytes, so the last range read is not a whole number of blocks.
    WritePatternFile(sourcePath, 3 * 1024 * 1024 + 77);
    server_.PutFile("doc.bin", testing::ReadFile(sourcePath));
    // Only the next download is cut after 1 MiB, so the resumed request runs to the end.
    server_.CutNextDownloadAfter(1024 * 1024);
    WebDownloadJob job;
    job.url = server_.Url("/files/doc.bin");
    // The down/sub folders do not exist beforehand; the content check below needs the file at this
    // path, so the download makes them.
    job.target = dir_ / "down/sub/doc.bin";
    job.record = CreateWebRecord(job.target, kRecordDownload);
    job.sleeper = NoSleep;
    std::string opened;
    job.onSuccess = [&](const std::string& path) { opened = path; };
    RunWebDownload(job);
    EXPECT_EQ(OutcomeOf(*job.record).errorState, kErrorNone);
    EXPECT_EQ(job.record->progress.percent.load(), 100.0);
    EXPECT_EQ(opened, job.target);
    EXPECT_TRUE(testing::SameFileContent(sourcePath, job.target));
    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // The resume asks from 1024 bytes before the cut: 1048576 − 1024 = 1047552. The second
    // request's Range header must be exactly this.
    EXPECT_EQ(requests[1].Header("Range"), "bytes=" + std::to_string(1024 * 1024 - 1024) + "-");

    // The same name again lands beside it with a number.
    WebDownloadJob again = job;
    again.record = CreateWebRecord(job.target, kRecordDownload);
    RunWebDownload(again);
    EXPECT_EQ(opened, dir_ / "down/sub/doc.1.bin");
}

// With a 300 ms stall limit, both a redirect loop and a missing file end as timed out, and
// onSuccess is never called.
TEST_F(WebTransferTest, DownloadsThatCannotSucceedEndAsFailures) {
    struct Case {
        const char* what;
        std::string path;
        int32_t errorState;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"redirect loop", "/loop", kErrorTimedOut, std::string(kWebTimedOut)},
        {"missing file", "/files/none", kErrorTimedOut, std::string(kWebTimedOut)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WebDownloadJob job;
        job.url = server_.Url(c.path);
        job.target = dir_ / "fail.bin";
        job.record = CreateWebRecord(job.target, kRecordDownload);
        job.sleeper = NoSleep;
        job.stallLimit = 300ms;
        bool opened = false;
        job.onSuccess = [&](const std::string&) { opened = true; };
        RunWebDownload(job);
        EXPECT_EQ(OutcomeOf(*job.record).errorState, c.errorState);
        EXPECT_EQ(OutcomeOf(*job.record).message, c.message);
        EXPECT_FALSE(opened);
    }
}

// The number goes before the last extension and counts up past taken names: with a.b.txt and
// a.b.1.txt taken, a.b.2.txt is next. A name without an extension gets ".1" appended. A dot in a
// folder name (x.d) is not taken for an extension, and a free name comes back unchanged.
TEST(UniqueTargetPath, NumbersTheNameBeforeItsExtension) {
    testing::TempDir dir;
    testing::WriteFile(dir / "a.b.txt", "");
    testing::WriteFile(dir / "a.b.1.txt", "");
    testing::WriteFile(dir / "noext", "");
    std::filesystem::create_directory(dir / "x.d");
    testing::WriteFile(dir / "x.d/plain", "");
    EXPECT_EQ(UniqueTargetPath(dir / "new.txt"), dir / "new.txt");
    EXPECT_EQ(UniqueTargetPath(dir / "a.b.txt"), dir / "a.b.2.txt");
    EXPECT_EQ(UniqueTargetPath(dir / "noext"), dir / "noext.1");
    EXPECT_EQ(UniqueTargetPath(dir / "x.d/plain"), dir / "x.d/plain.1");
}

}  // namespace
}  // namespace zv::transfer
