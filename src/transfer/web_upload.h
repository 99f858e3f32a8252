#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "transfer/transfer_record.h"

namespace zv::transfer {

/// The peer name of every record of a transfer through the office server.
inline constexpr std::string_view kOfficeServerPeer = "DiraZur";

/// Messages of a transfer through the office server.
inline constexpr std::string_view kWebOpenFailed = "文件无法打开,请检查是否正在使用中";
inline constexpr std::string_view kWebNetworkError = "网络异常错误.";
inline constexpr std::string_view kWebTimedOut = "超时.";

/// The upload server's answer to one chunk.
struct UploadReply {
    bool ok = false;      ///< a first number above 0 with its offset line
    int64_t number = 0;   ///< the first number (0 when there is none)
    int64_t offset = 0;   ///< the offset the server asks for next (0: go on in order)
    std::string message;  ///< the message text, as UTF-8
};

/// Reads a chunk reply: "N" CR LF; for N > 0 an offset and CR LF, then the message. Anything
/// else is a failure whose message is the reply itself (UTF-8 kept, other bytes read as GB18030).
UploadReply ParseUploadReply(std::string_view reply);

/// Waits for a while; tests install one that does not sleep.
using UploadSleeper = std::function<void(std::chrono::milliseconds)>;

/// One upload through the office server, as UpLoadToWeb hands it to its worker.
struct WebUploadJob {
    std::string url;       ///< the upload endpoint
    std::string path;      ///< the local file
    std::string formData;  ///< "&"-separated name=value fields sent with every chunk
    size_t chunkBytes = 16384;
    std::shared_ptr<TransferRecord> record;  ///< its jobStop flag cancels
    /// Pause before a chunk that got no response is sent again.
    std::chrono::milliseconds retryWait{15000};
    /// Sends of one chunk without any response before the upload gives up.
    int maxAttempts = 8;
    /// Longest wait for the server during one chunk; no answer by then ends the upload.
    std::chrono::milliseconds timeout{30000};
    UploadSleeper sleeper;  ///< how the retry wait sleeps (std::this_thread by default)
};

/// Makes the record of a transfer through the office server: the type, peer "DiraZur", the
/// local path, and for an upload the file's facts, size and fingerprint.
std::shared_ptr<TransferRecord> CreateWebRecord(const std::string& path, RecordType type);

/// The chunk size UpLoadToWeb uses: nSpanSize KiB when given, else 16 KiB.
size_t UploadChunkBytes(std::optional<int32_t> spanKiB);

/// Sends the file chunk by chunk as multipart POSTs, steered by the server's replies, and
/// ends the record with the outcome. Runs on the job's worker thread.
void RunWebUpload(const WebUploadJob& job);

/// Sets the progress of a web transfer to done bytes: speed and percent follow.
void SetWebProgress(TransferRecord& record, uint64_t done, int64_t now = NowSeconds());

}  // namespace zv::transfer
