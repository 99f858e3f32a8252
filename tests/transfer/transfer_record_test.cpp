// Transfer records: ids, the new-record queue, progress formulas and fingerprints.
#include "transfer/transfer_record.h"

#include <gtest/gtest.h>

#include "base/encoding.h"
#include "base/md5_text.h"
#include "testing/temp_dir.h"
#include "transfer/transfer_list.h"

namespace zv::transfer {
namespace {

TEST(TransferList, IdsStartAtOneAndFreedIdsAreReused) {
    TransferList list;
    const uint32_t a = list.Create();
    const uint32_t b = list.Create();
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 2u);
    auto old = list.Find(a);
    ASSERT_TRUE(old);
    old->fileSize.store(99);
    list.Free(a);
    EXPECT_FALSE(list.Find(a));
    EXPECT_EQ(list.Create(), a);
    auto fresh = list.Find(a);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->fileSize.load(), 0u);  // zeroed
    EXPECT_EQ(fresh->id.load(), a);
    EXPECT_EQ(old->fileSize.load(), 99u);  // a view of the old record keeps it
    EXPECT_EQ(list.Create(), b + 1);
}

TEST(NewRecordQueue, HandsOutEachAnnouncedIdOnceAndCountsThem) {
    OwnedRecordStore store;
    NewRecordQueue& queue = store.queue;
    TransferList& list = store.list;
    const uint32_t first = list.Create();
    const uint32_t second = list.Create();
    queue.Announce(first);
    queue.Announce(second);
    list.Free(second);
    queue.Announce(999999);  // not a valid id: not counted
    EXPECT_EQ(queue.ReceivedCount(), 2);
    EXPECT_EQ(queue.TakeOldest(), first);
    EXPECT_EQ(queue.TakeOldest(), -1);  // freed in the meantime
    EXPECT_EQ(queue.TakeOldest(), -1);  // empty
}

TEST(Progress, PercentSpeedAndEndFollowTheFormulas) {
    TransferRecord r;
    r.fileSize.store(1000);
    AddProgress(r, 333, 5000);
    EXPECT_DOUBLE_EQ(r.progress.percent.load(), 33.3);
    EXPECT_EQ(r.progress.startTime.load(), 5000);
    EXPECT_EQ(r.progress.endTime.load(), 0);
    AddProgress(r, 667, 5002);  // two seconds after the start: divisor 1
    EXPECT_EQ(r.progress.speed.load(), 1200);
    EXPECT_DOUBLE_EQ(r.progress.percent.load(), 100.0);
    EXPECT_EQ(r.progress.endTime.load(), 5002);

    TransferRecord slow;
    slow.fileSize.store(1 << 20);
    AddProgress(slow, 0, 100);
    AddProgress(slow, 9000, 110);  // ten seconds: divisor 9
    EXPECT_EQ(slow.progress.speed.load(), 1200);

    TransferRecord empty;  // an empty file that is complete shows 100, not a division by zero
    AddProgress(empty, 0, 7);
    EXPECT_DOUBLE_EQ(empty.progress.percent.load(), 100.0);
    EXPECT_EQ(empty.progress.endTime.load(), 7);
}

TEST(Progress, EndingWithAnErrorSetsTheStateByTheSystemError) {
    TransferRecord r;
    EndRecordWithError(r, "0\r\n接受失败");
    EXPECT_EQ(r.errorState.load(), kErrorFailed);
    EXPECT_TRUE(r.progress.finished.load());
    EXPECT_EQ(r.ResultText(), "0\r\n接受失败");
    TransferRecord late;
    EndRecordWithError(late, std::string(300, 'x'), ETIMEDOUT);
    EXPECT_EQ(late.errorState.load(), kErrorTimedOut);
    EXPECT_EQ(late.ResultText().size(), kResultChars);
}

TEST(Fingerprint, HashesTheEncodedNameWithSignedWordsOfAttributesTimeAndSize) {
    FileData data;
    data.nameEncoded = "\xB1\xA8\xB8\xE6.doc";  // 报告.doc
    data.attributes = 0x20;
    data.writeHigh = 0x01D9ABCD;
    data.writeLow = 0x80000001;  // negative as a signed word
    data.size = 0x100000005ULL;
    EXPECT_EQ(Fingerprint(data), base::Md5TextOf("\xB1\xA8\xB8\xE6.doc"
                                                 "32"
                                                 "31042509"
                                                 "-2147483647"
                                                 "1"
                                                 "5"));

    testing::TempDir dir;
    testing::WriteFile(dir / "报告.txt", "abc");
    const FileData read = ReadFileData(dir / "报告.txt");
    EXPECT_EQ(read.nameEncoded, "\xB1\xA8\xB8\xE6.txt");
    EXPECT_EQ(read.size, 3u);
    EXPECT_NE(read.writeHigh, 0u);
    EXPECT_EQ(ReadFileData(dir / "missing").size, 0u);
}

TEST(Fingerprint, NamesKeepTheirGbkBytesAndFitTheFieldInWholeCharacters) {
    std::string emojis;
    for (int i = 0; i < 64; ++i) {
        emojis += "😀";
    }
    struct Case {
        std::string name;
        std::string encoded;
    };
    const Case cases[] = {
        // Names GBK can write keep their GBK bytes, so their fingerprints do not change.
        {"报告€.txt", "\xB1\xA8\xB8\xE6\x80.txt"},
        {"😀ñ.txt", "\x94\x39\xFC\x36\x81\x30\x8A\x39.txt"},
        // 2 + 64 * 4 bytes do not fit 255: the cut falls before the last emoji, not inside it.
        {"ab" + emojis, "ab" + base::Utf8ToGb18030(emojis).substr(0, 63 * 4)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadFileData("/nowhere/" + c.name).nameEncoded, c.encoded) << c.name;
    }
}

}  // namespace
}  // namespace zv::transfer
