#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <string>
#include <string_view>

namespace zv::transfer {

/// What a record tracks (the values the page sees in `type`).
enum RecordType : int32_t {
    kRecordReceived = 0,  ///< a file received over the LAN
    kRecordList = 1,      ///< a list record freed with its view
    kRecordSend = 2,      ///< a LAN send or a web upload
    kRecordDownload = 3,  ///< a web download
};

/// Error states of a record.
inline constexpr int32_t kErrorNone = 0;
inline constexpr int32_t kErrorFailed = 1;
inline constexpr int32_t kErrorTimedOut = 5;

/// Field sizes of a record, in characters (texts are cut to these lengths).
inline constexpr size_t kPathChars = 255;
inline constexpr size_t kAddressChars = 16;
inline constexpr size_t kHostNameChars = 40;
inline constexpr size_t kResultChars = 99;
/// The file data's name field: 256 bytes, so at most 255 bytes of encoded name.
inline constexpr size_t kNameBytes = 255;

/// The file-system facts of a file as a send copies them when it starts.
struct FileData {
    std::string nameEncoded;  ///< the name without folder, GB18030, whole characters, <= kNameBytes
    uint32_t attributes = 0;  ///< Windows attribute bits
    uint32_t writeHigh = 0;   ///< last-write time, high FILETIME word
    uint32_t writeLow = 0;    ///< last-write time, low FILETIME word
    uint64_t size = 0;        ///< size in bytes
};

/// The texts of a record; read and written as a whole under the record's lock.
struct RecordTexts {
    std::string filePath;     ///< the path the page passed (send) or the target path (receive)
    std::string savePath;     ///< where a received file is written
    std::string fingerprint;  ///< MD5 text of name, attributes, time and size
    std::string address;      ///< peer address of a received file; "PostFile" for a send
    std::string hostName;     ///< "{msgid:...,si:...}" for a received file; settable by the page
    std::string resultText;   ///< status digit, CR LF, message
    std::string rootDir;      ///< root folder of a folder transfer (no LAN transfer sets it)
    FileData fileData;        ///< copied from the file system when a send starts
};

/// Counters and times of a transfer. Workers write them while the page reads them.
struct ProgressBlock {
    std::atomic<uint64_t> completed{0};  ///< bytes moved
    std::atomic<uint64_t> history{0};    ///< bytes present before a resumed web transfer
    std::atomic<double> percent{0};      ///< 0..100 with three decimals
    std::atomic<int32_t> speed{0};       ///< bytes per second (rough)
    std::atomic<int64_t> startTime{0};   ///< seconds since 1970, 0 = unset
    std::atomic<int64_t> endTime{0};     ///< seconds since 1970, 0 = unset
    std::atomic<bool> finished{false};   ///< the transfer has ended, one way or another
    std::atomic<bool> cancelled{false};  ///< a cancel was asked for (web downloads, receives)
};

/// The record of one file movement. Numbers are atomics; texts sit behind a small lock, so a
/// page reading while a worker writes sees either the old or the new text.
class TransferRecord {
public:
    TransferRecord() = default;
    TransferRecord(const TransferRecord&) = delete;
    TransferRecord& operator=(const TransferRecord&) = delete;

    /// A copy of the texts.
    RecordTexts Texts() const;
    /// Changes the texts under the lock.
    template <class Edit>
    void EditTexts(Edit edit) {
        std::lock_guard lock(textMutex_);
        edit(texts_);
    }
    /// The result text alone.
    std::string ResultText() const;

    std::atomic<uint64_t> fileSize{0};            ///< total bytes of the file
    ProgressBlock progress;                       ///< counters and times
    std::atomic<int32_t> type{kRecordReceived};   ///< RecordType
    std::atomic<uint32_t> id{0};                  ///< key in the transfer list (0 = not listed)
    std::atomic<int32_t> errorState{kErrorNone};  ///< kErrorNone, kErrorFailed, kErrorTimedOut
    std::atomic<bool> isFolder{false};            ///< folder fields: no LAN transfer sets them
    std::atomic<uint32_t> folderFileCount{0};     ///< files of a folder transfer
    std::atomic<uint64_t> folderDoneBytes{0};     ///< bytes of finished files of a folder transfer
    std::atomic<bool> hasJob{false};              ///< a send job works on this record
    std::atomic<bool> jobStop{false};             ///< the send job's stop flag
    std::atomic<bool> cancellable{false};         ///< a download job that honours the cancel flag

private:
    mutable std::mutex textMutex_;
    RecordTexts texts_;
};

/// The current time in seconds since 1970.
int64_t NowSeconds();

/// Adds a block's byte count to the progress: start time, speed, percent and end time follow.
/// An empty file that is complete shows 100 percent.
void AddProgress(TransferRecord& record, uint64_t count, int64_t now = NowSeconds());

/// Ends a record with a failure text: result text (cut to kResultChars), error state 1, or 5
/// when systemError is ETIMEDOUT, and the finished flag.
void EndRecordWithError(TransferRecord& record, std::string_view text, int systemError = 0);

/// The file's facts as a send copies them: name (GB18030, without folder, cut to kNameBytes
/// bytes without splitting a character), attributes, last-write
/// time words and size. Missing files give zeros.
FileData ReadFileData(const std::string& path);

/// The fingerprint text: MD5 text of the GB18030 text "%s%d%d%d%d%d" made of the name, attributes,
/// the two last-write time words and the two size words.
std::string Fingerprint(const FileData& data);

/// Cuts UTF-8 text to at most maxChars code points.
std::string CutText(std::string_view text, size_t maxChars);

}  // namespace zv::transfer
