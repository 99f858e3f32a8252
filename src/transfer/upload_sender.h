#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "transfer/transfer_record.h"

namespace zv::transfer {

/// Result texts of a send.
inline constexpr std::string_view kSendNetworkFailed = "0\r\n发送失败,请检查网络.";
inline constexpr std::string_view kSendHeadFailed = "0\r\n发送联系数据失败!";
inline constexpr std::string_view kSendOpenFailed = "0\r\n文件打开失败,是否在使用?";
inline constexpr std::string_view kSendDataFailed = "0\r\n发送文件数据失败!";
inline constexpr std::string_view kSendEndFailed = "0\r\n发送结束数据失败!";
inline constexpr std::string_view kSendCancelled = "0\r\n您已取消";
/// The receiver answered, but not with "1": it refused the file (wrong user, a sender it does
/// not accept, its user said no, or it did not take the whole body in). Also when that answer
/// comes before the body is sent: the send then ends at once.
inline constexpr std::string_view kSendRefused = "0\r\n对方拒绝接收";
/// What Stop writes into a send record before the worker notices.
inline constexpr std::string_view kStopText = "用户取消";

/// One file to send: what the page gave PostFiles, and the record the upload keeps.
struct SendJob {
    std::string url;       ///< the peer's URL
    std::string path;      ///< the local file
    std::string formData;  ///< "&"-separated name=value fields (si, ri, msgid, ...)
    std::shared_ptr<TransferRecord> record;  ///< its jobStop flag is the job's stop flag
};

/// Makes the record of a send: type 2, address "PostFile", the page's path, and the file's
/// name, size, attributes, time and fingerprint from the file system.
std::shared_ptr<TransferRecord> CreateSendRecord(const std::string& path);

/// Uploads the file as one SendAloneFile request, streaming it in 40,960-byte blocks, and ends
/// the record with the outcome. Runs on the job's worker thread.
void RunUpload(const SendJob& job);

}  // namespace zv::transfer
