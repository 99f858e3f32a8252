// Downloads from the office server into a record the page polls: the resumable download of
// the HTTP client, its progress written into the record, cancelled through the record.
#include "transfer/web_download.h"

#include <fstream>
#include <thread>

#include "net/http_win.h"
#include "platform/file_system.h"
#include "transfer/web_upload.h"

namespace zv::transfer {
namespace {

using Clock = std::chrono::steady_clock;

// The record's side of the download: progress in, cancel and give-up out.
class RecordSink : public net::ProgressSink {
public:
    // lastData_ starts at construction, so a download that never brings any data still gives up
    // after stallLimit.
    RecordSink(TransferRecord& record, std::chrono::milliseconds stallLimit)
        : record_(record), stallLimit_(stallLimit), lastData_(Clock::now()) {}

    // The HTTP client calls this during the download, and returning false makes it stop. A cancel
    // in the record wins over every status. Status 4 or 10 resets size, history and completed to
    // the current count and restarts the clock. Status 5 moves progress forward, and any other
    // status only checks the stall limit.
    bool OnProgress(std::uint64_t done, std::uint64_t total, int statusCode,
                    std::string_view) override {
        if (record_.progress.cancelled.load()) {
            return false;
        }
        const auto now = Clock::now();
        ProgressBlock& p = record_.progress;
        if (statusCode == 4 || statusCode == 10) {
            record_.fileSize.store(total);
            p.history.store(done);
            p.completed.store(done);
            p.startTime.store(NowSeconds());
            lastData_ = now;
        } else if (statusCode == 5) {
            if (p.startTime.load() == 0) {
                p.startTime.store(NowSeconds());  // a pass that resumed first
            }
            if (total != 0) {
                record_.fileSize.store(total);
            }
            SetWebProgress(record_, done);
            lastData_ = now;
        } else if (now - lastData_ > stallLimit_) {
            stalled_ = true;  // waiting, and nothing has come for too long
            return false;
        }
        return true;
    }

    // Keeps the client's last message so that a failed download can end the record with it.
    void OnStopBinding(int, std::string_view message) override { message_ = message; }

    bool stalled() const { return stalled_; }
    const std::string& message() const { return message_; }

private:
    TransferRecord& record_;
    std::chrono::milliseconds stallLimit_;
    Clock::time_point lastData_;
    bool stalled_ = false;
    std::string message_;
};

// Returns everything up to and including the last '/'. For example, "d/e/f.bin" gives "d/e/", and
// a path with no '/' gives an empty string.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

// Tries names until one is missing. With "d/a.txt" and "d/a.1.txt" both present it returns
// "d/a.2.txt". In "d.x/readme" the dot lies before nameStart 4, so the result is "d.x/readme.1".
std::string UniqueTargetPath(const std::string& path) {
    if (platform::GetFileKind(path) == platform::FileKind::Missing) {
        return path;
    }
    // The "." must be in the file's own name, not in a folder above it.
    const size_t nameStart = FolderOf(path).size();
    const size_t dot = path.rfind('.');
    const bool hasDot = dot != std::string::npos && dot >= nameStart;
    for (int i = 1;; ++i) {
        const std::string candidate =
            hasDot ? path.substr(0, dot) + "." + std::to_string(i) + path.substr(dot)
                   : path + "." + std::to_string(i);
        if (platform::GetFileKind(candidate) == platform::FileKind::Missing) {
            return candidate;
        }
    }
}

void RunWebDownload(const WebDownloadJob& job) {
    TransferRecord& record = *job.record;
    const std::string folder = FolderOf(job.target);
    if (!folder.empty()) {
        platform::CreateDirectoryTree(folder);
    }
    const std::string target = UniqueTargetPath(job.target);
    record.EditTexts([&](RecordTexts& t) { t.savePath = CutText(target, kPathChars); });
    RecordSink sink(record, job.stallLimit);
    net::CHttpWin http;
    // The client gets the record's cancel flag directly, in addition to the sink's check of that
    // flag in OnProgress.
    http.SetStopFlag(&record.progress.cancelled);
    if (job.sleeper) {
        http.sleeper = job.sleeper;
    }
    const int result = http.DownloadToFile(job.url, target, &sink);
    // A stall ends the record as a time-out with ETIMEDOUT. Any other failure uses the client's
    // last message, or the cancelled text when it left none.
    if (result != 0) {
        if (sink.stalled()) {
            EndRecordWithError(record, kWebTimedOut, ETIMEDOUT);
        } else {
            EndRecordWithError(record, sink.message().empty() ? net::kMsgCancelled
                                                              : std::string_view(sink.message()));
        }
        return;
    }
    record.progress.endTime.store(NowSeconds());
    // A download with no bytes may leave no file behind, so an empty file is created and the
    // target exists after success.
    if (record.fileSize.load() == 0 &&
        platform::GetFileKind(target) == platform::FileKind::Missing) {
        std::ofstream(target, std::ios::binary);
    }
    record.errorState.store(kErrorNone);
    // With size 0 no progress call can set a percent, so 100 is set here; otherwise percent stays
    // as the progress calls left it.
    if (record.fileSize.load() == 0) {
        record.progress.percent.store(100.0);
    }
    // finished is stored after the end time, error state and percent.
    record.progress.finished.store(true);
    if (job.onSuccess) {
        job.onSuccess(target);
    }
}

}  // namespace zv::transfer
