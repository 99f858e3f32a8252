// The office server's chunk replies and the upload's chunk size.
#include <gtest/gtest.h>

#include "transfer/web_upload.h"

namespace zv::transfer {
namespace {

// A reply is N, offset and message, each ended by CRLF. Any positive N with both line ends is ok,
// with the message cut to 100 bytes. Otherwise the result is not ok, with offset 0 and the whole
// reply as message, up to 100 bytes, with GBK text turned into UTF-8. A negative N, or an N that
// is not a number (read as 0), fails.
TEST(UploadReply, EveryFormGivesItsOffsetAndMessage) {
    struct Case {
        std::string reply;
        bool ok;
        int64_t offset;
        std::string message;
    };
    const std::string longText(150, 'z');
    const std::vector<Case> cases = {
        {"1\r\n0\r\nok", true, 0, "ok"},
        {"1\r\n65536\r\n", true, 65536, ""},
        {"7\r\n12\r\n" + longText, true, 12, std::string(100, 'z')},
        {"1\r\n65536", false, 0, "65536"},                 // second line end missing
        {longText, false, 0, std::string(100, 'z')},       // no line end: the first 100 bytes
        {"0\r\n完成", false, 0, "0\r\n完成"},              // UTF-8 message kept
        {"0\r\n\xCD\xEA\xB3\xC9", false, 0, "0\r\n完成"},  // GBK message read as GBK
        {"-1\r\n5\r\nx", false, 0, "-1\r\n5\r\nx"},
        {"abc\r\n5\r\nx", false, 0, "abc\r\n5\r\nx"},  // not a number: N is 0
        {"", false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        const UploadReply reply = ParseUploadReply(c.reply);
        EXPECT_EQ(reply.ok, c.ok);
        EXPECT_EQ(reply.offset, c.offset);
        EXPECT_EQ(reply.message, c.message);
    }
}

// The span is in kibibytes: 64 gives 64 × 1024 = 65536. No value, zero or a negative gives 16 KiB,
// and the largest int is held at 64 MiB.
TEST(UploadReply, ChunkSizeIsTheSpanInKibibytesOrSixteen) {
    EXPECT_EQ(UploadChunkBytes(64), 65536u);
    EXPECT_EQ(UploadChunkBytes(std::nullopt), 16384u);
    EXPECT_EQ(UploadChunkBytes(0), 16384u);
    EXPECT_EQ(UploadChunkBytes(-5), 16384u);
    EXPECT_EQ(UploadChunkBytes(INT32_MAX), 64u * 1024 * 1024);
}

// Speed is done bytes over seconds since the start, times 1.2, with one second taken off once more
// than one has passed. At 101: 333 / 1 × 1.2 = 399.6, kept as 399. At 104: 900 / 3 × 1.2 = 360.
TEST(UploadReply, ProgressFollowsTheDoneBytes) {
    TransferRecord record;
    record.fileSize.store(1000);
    record.progress.startTime.store(100);
    SetWebProgress(record, 333, 101);
    EXPECT_DOUBLE_EQ(record.progress.percent.load(), 33.3);
    EXPECT_EQ(record.progress.speed.load(), 399);  // 333 / 1 * 1.2
    SetWebProgress(record, 900, 104);
    EXPECT_EQ(record.progress.speed.load(), 360);  // 900 / (4 - 1) * 1.2
}

}  // namespace
}  // namespace zv::transfer
