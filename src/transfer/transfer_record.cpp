/*
 * Gives records their lock-guarded texts and provides the helpers that workers use on them:
 * progress counting with a rough speed and a truncated percentage, ending a record with a failure,
 * copying a file's name, attributes, time and size, and fingerprinting those facts with MD5.
 * Progress fields are separate atomics, so a reader can see them from different moments of one
 * update.
 */
#include "transfer/transfer_record.h"

#include <cerrno>
#include <cstdio>

#include "base/encoding.h"
#include "base/md5_text.h"
#include "platform/file_system.h"

namespace zv::transfer {

RecordTexts TransferRecord::Texts() const {
    std::lock_guard lock(textMutex_);
    return texts_;
}

std::string TransferRecord::ResultText() const {
    std::lock_guard lock(textMutex_);
    return texts_.resultText;
}

int64_t NowSeconds() {
    return static_cast<int64_t>(std::time(nullptr));
}

void AddProgress(TransferRecord& record, uint64_t count, int64_t now) {
    ProgressBlock& p = record.progress;
    const uint64_t completed = p.completed.fetch_add(count) + count;
    // The first block to arrive sets the start time when no one set it before.
    int64_t start = p.startTime.load();
    if (start == 0) {
        start = now;
        p.startTime.store(now);
    }
    // One second is taken off the elapsed time (the first second is mostly set-up); the
    // result is then raised by a fifth.
    const int64_t elapsed = now - start;
    // Worked example: 1,000,000 bytes after 5 seconds gives divisor 4, 250,000, then 300,000 after
    // raising; up to 2 seconds the divisor stays 1.
    const uint64_t divisor = elapsed <= 2 ? 1 : static_cast<uint64_t>(elapsed - 1);
    const auto low = static_cast<uint32_t>(completed / divisor);
    const auto raised = static_cast<int64_t>(static_cast<double>(low) * 1.2);
    p.speed.store(static_cast<int32_t>(static_cast<uint32_t>(raised)));
    const uint64_t size = record.fileSize.load();
    if (size == 0) {
        p.percent.store(completed == 0 ? 100.0 : 0.0);
    } else {
        // Integer division on purpose: the percentage is cut, not rounded, to thousandths.
        // NOLINTNEXTLINE(bugprone-integer-division)
        p.percent.store(static_cast<double>(completed * 100000 / size) / 1000.0);
    }
    // An empty file reaches this with completed 0 and size 0, so its end time is set too.
    if (completed == size) {
        p.endTime.store(now);
    }
}

void EndRecordWithError(TransferRecord& record, std::string_view text, int systemError) {
    const std::string cut = CutText(text, kResultChars);
    record.EditTexts([&](RecordTexts& t) { t.resultText = cut; });
    // Any code other than ETIMEDOUT, including the default 0, gives the plain failed state.
    record.errorState.store(systemError == ETIMEDOUT ? kErrorTimedOut : kErrorFailed);
    record.progress.finished.store(true);
}

FileData ReadFileData(const std::string& path) {
    FileData data;
    // Only '/' separates folders here; a path without one is taken whole as the name.
    const size_t slash = path.find_last_of('/');
    const std::string name =
        base::Utf8ToGb18030(slash == std::string::npos ? path : path.substr(slash + 1));
    data.nameEncoded = std::string(base::Gb18030Prefix(name, kNameBytes));
    // The name is filled even for a missing file, so its fingerprint still depends on the name.
    if (platform::GetFileKind(path) == platform::FileKind::Missing) {
        return data;
    }
    data.attributes = platform::GetFileAttributes(path);
    const platform::FileTimeWords time = platform::GetLastWriteTime(path);
    data.writeHigh = time.high;
    data.writeLow = time.low;
    data.size = platform::GetFileSize(path);
    return data;
}

std::string Fingerprint(const FileData& data) {
    char numbers[80];
    // Each word is printed as a signed decimal with no separator; a 5-byte file with zero
    // attributes and times gives "00005".
    std::snprintf(numbers, sizeof numbers, "%d%d%d%d%d", static_cast<int32_t>(data.attributes),
                  static_cast<int32_t>(data.writeHigh), static_cast<int32_t>(data.writeLow),
                  static_cast<int32_t>(data.size >> 32), static_cast<int32_t>(data.size));
    return base::Md5TextOf(data.nameEncoded + numbers);
}

std::string CutText(std::string_view text, size_t maxChars) {
    return std::string(base::Utf8Prefix(text, maxChars));
}

}  // namespace zv::transfer
