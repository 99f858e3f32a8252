// Uploads through the office server: the file goes in chunks, each a multipart POST, and the
// server's short text reply says where the next chunk starts.
#include "transfer/web_upload.h"

#include <cerrno>
#include <cstdio>
#include <thread>
#include <vector>

#include "base/decimal.h"
#include "base/encoding.h"
#include "net/content_type.h"
#include "net/http_win.h"
#include "platform/file_system.h"

namespace zv::transfer {
namespace {

// The message text of a reply is cut to this many bytes before it is converted.
constexpr size_t kReplyMessageBytes = 100;
// A chunk reply is a few dozen bytes; anything far larger is not a reply.
constexpr size_t kMaxReplyBytes = 64 * 1024;
// Sets the step size of WaitUnlessStopped, so a stop is noticed within about one step.
constexpr std::chrono::milliseconds kWaitStep{100};
// Keeps the connect time-out at 20 s even when the job's read time-out is longer.
constexpr std::chrono::milliseconds kMaxConnectTimeout{20000};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Reply bytes as UTF-8: kept when they already are, else read as GB18030.
std::string ReplyText(std::string_view bytes) {
    return base::IsValidUtf8(bytes) ? std::string(bytes) : base::Gb18030ToUtf8(bytes);
}

std::string_view Front(std::string_view text, size_t n) {
    return text.substr(0, std::min(n, text.size()));
}

// What one chunk request brought back.
struct ChunkResult {
    bool answered = false;  // a 200 or 206 response whose body was read whole
    int status = 0;
    int error = 0;
    std::string body;
};

std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Builds one multipart POST per chunk. The encoded form, file name, content type and fingerprint
// are worked out once and reused for every chunk. job_ is a reference, so a ChunkSender must not
// outlive its job.
class ChunkSender {
public:
    ChunkSender(const WebUploadJob& job, uint64_t size)
        : job_(job),
          size_(size),
          formEncoded_(base::Utf8ToGb18030(job.formData)),
          nameEncoded_(base::Utf8ToGb18030(BaseName(job.path))),
          contentType_(net::ContentTypeForPath(job.path)),
          fingerprint_(job.record->Texts().fingerprint) {
        if (contentType_.empty()) {
            contentType_ = "application/octet-stream";
        }
    }

    // Each call uses a fresh client and closes its handles before returning, so nothing carries
    // over between chunks or retries. ZVFLEN carries the whole file size and ZVSPOS the offset of
    // these bytes.
    ChunkResult Send(std::string_view bytes, uint64_t offset) const {
        net::CHttpWin http;
        http.SetStopFlag(&job_.record->jobStop);
        http.readTimeout = job_.timeout;
        http.connectTimeout = std::min(job_.timeout, kMaxConnectTimeout);
        http.SetMaxBodyBytes(kMaxReplyBytes);
        http.autoRedirect = false;
        http.post = true;
        http.Form().Parse(formEncoded_, false);
        http.Form().AddMemory("fd", nameEncoded_, std::string(bytes), contentType_);
        http.SetText("ZVFLEN", std::to_string(size_));
        http.SetText("ZVSPOS", std::to_string(offset));
        if (!fingerprint_.empty()) {
            http.SetText("ZVFMD", fingerprint_);
        }
        ChunkResult result;
        // answered is true only when both the request and the full read succeed; status and error
        // are copied in either case.
        result.answered = http.Request(job_.url) && http.ReadResponse(result.body);
        result.status = http.StatusCode();
        result.error = http.LastError();
        http.CloseHandles();
        return result;
    }

private:
    const WebUploadJob& job_;
    uint64_t size_;
    std::string formEncoded_;
    std::string nameEncoded_;
    std::string contentType_;
    std::string fingerprint_;
};

// Sleeps in short steps so that a cancel ends the wait; false when cancelled.
bool WaitUnlessStopped(const WebUploadJob& job, std::chrono::milliseconds wait) {
    // A wait of 250 ms sleeps 100, 100 and 50 ms, with the stop flag checked before each sleep.
    for (std::chrono::milliseconds waited{0}; waited < wait; waited += kWaitStep) {
        if (job.record->jobStop.load()) {
            return false;
        }
        const auto step = std::min(kWaitStep, wait - waited);
        if (job.sleeper) {
            job.sleeper(step);
        } else {
            std::this_thread::sleep_for(step);
        }
    }
    // A stop set during the last sleep also counts as cancelled.
    return !job.record->jobStop.load();
}

// The server's last message becomes the result text.
void EndWithSuccess(TransferRecord& record, const std::string& message) {
    record.EditTexts([&](RecordTexts& t) { t.resultText = CutText(message, kResultChars); });
    record.errorState.store(kErrorNone);
    record.progress.percent.store(100.0);
    record.progress.endTime.store(NowSeconds());
    record.progress.finished.store(true);
}

// Stamps the end time, then lets EndRecordWithError end the record.
void EndWithFailure(TransferRecord& record, std::string_view message, int systemError = 0) {
    record.progress.endTime.store(NowSeconds());
    EndRecordWithError(record, message, systemError);
}

void Upload(const WebUploadJob& job) {
    TransferRecord& record = *job.record;
    // Only a regular file is opened; a folder or a missing path ends the record with the
    // open-failed text.
    File file(platform::IsRegularFile(job.path) ? std::fopen(job.path.c_str(), "rb") : nullptr);
    if (!file) {
        EndWithFailure(record, kWebOpenFailed);
        return;
    }
    const uint64_t size = platform::GetFileSize(job.path);
    record.fileSize.store(size);
    record.progress.startTime.store(NowSeconds());
    const ChunkSender sender(job, size);
    // The buffer holds at least one byte, so a chunkBytes of 0 cannot make fread return 0 and be
    // read as a failure.
    std::vector<char> chunk(std::max<size_t>(job.chunkBytes, 1));
    uint64_t done = 0;  // also the file position of the next read
    uint64_t furthest = 0;
    int standstills = 0;  // replies in a row that did not move past the furthest point
    std::string message;
    // An empty file skips the loop and ends as a success with an empty message.
    while (done < size) {
        if (record.jobStop.load()) {
            break;
        }
        // Seeks on every pass because the server's reply can move done backwards or forwards.
        if (fseeko(file.get(), static_cast<off_t>(done), SEEK_SET) != 0) {
            EndWithFailure(record, kWebOpenFailed);
            return;
        }
        const size_t got = std::fread(chunk.data(), 1, chunk.size(), file.get());
        if (got == 0) {
            EndWithFailure(record, kWebOpenFailed);  // the file shrank or cannot be read
            return;
        }
        const std::string_view bytes(chunk.data(), got);
        ChunkResult result;
        // Resends the same bytes at the same offset. A stop ends these attempts without ending the
        // record; the stop checks after the loops handle that.
        for (int attempt = 1;; ++attempt) {
            result = sender.Send(bytes, done);
            if (record.jobStop.load()) {
                break;
            }
            if (result.answered) {
                break;
            }
            // A server error, a reply far too long, or no answer within the time-out end the
            // upload; a connection that broke is tried again after a pause, a few times.
            if (result.status == 500 || result.error == ETIMEDOUT || result.error == EFBIG ||
                attempt >= job.maxAttempts) {
                EndWithFailure(record, kWebNetworkError, result.error);
                return;
            }
            if (!WaitUnlessStopped(job, job.retryWait)) {
                break;
            }
        }
        if (record.jobStop.load()) {
            break;
        }
        // An answered request with an empty body counts as a time-out.
        if (result.body.empty()) {
            EndWithFailure(record, kWebTimedOut, result.error);
            return;
        }
        const UploadReply reply = ParseUploadReply(result.body);
        if (!reply.ok) {
            EndWithFailure(record, reply.message);
            return;
        }
        // The server may only ask for a part of this file.
        if (reply.offset < 0 || static_cast<uint64_t>(reply.offset) > size) {
            EndWithFailure(record, kWebNetworkError);
            return;
        }
        // An offset of 0 means continue in order. With 16384-byte chunks, a first reply of 0 gives
        // done 16384, while an offset of 8192 resends from 8192. An offset equal to size ends the
        // loop.
        done = reply.offset == 0 ? done + got : static_cast<uint64_t>(reply.offset);
        if (done > furthest) {
            furthest = done;
            standstills = 0;
        } else if (++standstills >= job.maxAttempts) {
            EndWithFailure(record, kWebNetworkError);  // steered back again and again
            return;
        }
        // Only the last reply's message is kept, and it becomes the success text.
        message = reply.message;
        SetWebProgress(record, done);
    }
    if (record.jobStop.load()) {
        record.progress.finished.store(true);  // Stop has written the cancel text
        return;
    }
    EndWithSuccess(record, message);
}

}  // namespace

// "1\r\n32768\r\nok" gives number 1, offset 32768, message "ok" and ok true. "0\r\nbusy" gives
// number 0, with the whole reply, uncut, as the message. An offset line that is not a number reads
// as 0, which means continue in order.
UploadReply ParseUploadReply(std::string_view reply) {
    UploadReply result;
    const size_t firstEnd = reply.find("\r\n");
    if (firstEnd == std::string_view::npos) {
        result.message = ReplyText(Front(reply, kReplyMessageBytes));
        return result;
    }
    const auto number = base::ReadDecimal(reply.substr(0, firstEnd), {.sign = true});
    result.number = number ? number->value : 0;
    if (result.number <= 0) {
        result.message = ReplyText(reply);
        return result;
    }
    const std::string_view rest = reply.substr(firstEnd + 2);
    const size_t secondEnd = rest.find("\r\n");
    if (secondEnd == std::string_view::npos) {
        result.message = ReplyText(Front(rest, kReplyMessageBytes));
        return result;
    }
    const auto offset = base::ReadDecimal(rest.substr(0, secondEnd), {.sign = true});
    result.offset = offset ? offset->value : 0;
    result.message = ReplyText(Front(rest.substr(secondEnd + 2), kReplyMessageBytes));
    result.ok = true;
    return result;
}

// A send record reads the file's data and fingerprint now and is marked hasJob. Any other type is
// marked cancellable instead and keeps empty file data and fingerprint.
std::shared_ptr<TransferRecord> CreateWebRecord(const std::string& path, RecordType type) {
    auto record = std::make_shared<TransferRecord>();
    record->type.store(type);
    FileData data;
    std::string fingerprint;
    if (type == kRecordSend) {
        data = ReadFileData(path);
        fingerprint = Fingerprint(data);
        record->fileSize.store(data.size);
        record->hasJob.store(true);
    } else {
        record->cancellable.store(true);
    }
    record->EditTexts([&](RecordTexts& t) {
        t.filePath = CutText(path, kPathChars);
        t.address = kOfficeServerPeer;
        t.fileData = data;
        t.fingerprint = fingerprint;
    });
    return record;
}

// 64 gives 65536 bytes, and 100000 is capped at 65536 KiB, which is 64 MiB. No value, 0 or a
// negative value gives 16384.
size_t UploadChunkBytes(std::optional<int32_t> spanKiB) {
    if (!spanKiB || *spanKiB <= 0) {
        return 16384;
    }
    // A chunk is held in memory twice (read and sent); a page cannot ask for more than this.
    constexpr int32_t kMaxSpanKiB = 64 * 1024;
    return static_cast<size_t>(std::min(*spanKiB, kMaxSpanKiB)) * 1024;
}

void RunWebUpload(const WebUploadJob& job) {
    // Any std::exception from the upload still ends the record, as a network error, rather than
    // leaving it open.
    try {
        Upload(job);
    } catch (const std::exception&) {
        EndWithFailure(*job.record, kWebNetworkError);
    }
}

// Stores done, starts the clock on first use, and derives speed and percent. With start 100, now
// 111 and done 1,000,000, elapsed is 10 s and speed is 100,000 × 1.2 = 120,000. elapsed is at
// least 1, so a call in the starting second divides by 1.
void SetWebProgress(TransferRecord& record, uint64_t done, int64_t now) {
    ProgressBlock& p = record.progress;
    p.completed.store(done);
    int64_t start = p.startTime.load();
    if (start == 0) {
        start = now;
        p.startTime.store(now);
    }
    const int64_t elapsed = std::max<int64_t>(1, now - start - 1);
    p.speed.store(
        static_cast<int32_t>(static_cast<double>(done / static_cast<uint64_t>(elapsed)) * 1.2));
    const uint64_t total = record.fileSize.load();
    if (total != 0) {
        // Keeps three decimals: 1,234,567 of 10,000,000 bytes gives 12345 / 1000 = 12.345. With a
        // total of 0 the percent is left alone.
        p.percent.store(static_cast<double>(done * 100000 / total) / 1000.0);
    }
}

}  // namespace zv::transfer
