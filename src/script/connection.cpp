/*
 * Shows one transfer record to page script as the IConnection interface. The table maps each
 * DISPID and access kind to a member function, and each getter reads the shared record's atomic
 * fields or a copy of its texts. A view without a record, as after creation by ProgID, falls back
 * to empty text or zero, or to -1 for Percent and Speed. Only HostName and Stop write into the
 * record; sID stays in the view itself.
 */
#include "script/connection.h"

#include "base/encoding.h"
#include "base/md5_text.h"
#include "base/product_version.h"
#include "base/time_format.h"
#include "transfer/upload_sender.h"

namespace zv::script {

// Built once, on first use, as a function-local static. A property with a setter has two rows that
// share a DISPID, one kGet and one kPut, and the row is chosen by the requested kind; the put row
// takes the new value as its single Bstr parameter.
const InterfaceTable<CConnection>& CConnection::Table() {
    using namespace table;
    using R = ResultType;
    // clang-format off
    static const InterfaceTable<CConnection> kTable("IConnection", {
        {1, "ServerIPAddress", kGet, {}, R::Bstr, &CConnection::get_ServerIPAddress},
        {2, "IPAddress", kGet, {}, R::Bstr, &CConnection::get_IPAddress},
        {3, "FileTitle", kGet, {}, R::Bstr, &CConnection::get_FileTitle},
        {4, "FileSize", kGet, {}, R::Variant, &CConnection::get_FileSize},
        {5, "CompleteSize", kGet, {}, R::Variant, &CConnection::get_CompleteSize},
        {6, "HistorySize", kGet, {}, R::Variant, &CConnection::get_HistorySize},
        {7, "Percent", kGet, {}, R::Double, &CConnection::get_Percent},
        {8, "Speed", kGet, {}, R::Long, &CConnection::get_Speed},
        {9, "isActive", kGet, {}, R::Long, &CConnection::get_isActive},
        {10, "FileMD5", kGet, {}, R::Bstr, &CConnection::get_FileMD5},
        {11, "type", kGet, {}, R::Long, &CConnection::get_type},
        {12, "StartTime", kGet, {}, R::Bstr, &CConnection::get_StartTime},
        {13, "EndTime", kGet, {}, R::Bstr, &CConnection::get_EndTime},
        {14, "ErrorStr", kGet, {}, R::Bstr, &CConnection::get_ErrorStr},
        {15, "sID", kGet, {}, R::Bstr, &CConnection::get_sID},
        {15, "sID", kPut, {Bstr("value")}, R::None, &CConnection::put_sID},
        {16, "HostName", kGet, {}, R::Bstr, &CConnection::get_HostName},
        {16, "HostName", kPut, {Bstr("value")}, R::None, &CConnection::put_HostName},
        {17, "fVer", kGet, {}, R::Float, &CConnection::get_fVer},
        {18, "FileSavePath", kGet, {}, R::Bstr, &CConnection::get_FileSavePath},
        {19, "isOver", kGet, {}, R::Long, &CConnection::get_isOver},
        {20, "RootDir", kGet, {}, R::Bstr, &CConnection::get_RootDir},
        {21, "isDir", kGet, {}, R::Long, &CConnection::get_isDir},
        {22, "SendFileNum", kGet, {}, R::UInt, &CConnection::get_SendFileNum},
        {23, "SendedFileSizeLow", kGet, {}, R::Variant, &CConnection::get_SendedFileSizeLow},
        {24, "isError", kGet, {}, R::Long, &CConnection::get_isError},
        {25, "sError", kGet, {}, R::Bstr, &CConnection::get_sError},
        {26, "isBigFile", kGet, {}, R::Bool, &CConnection::get_isBigFile},
        {27, "Stop", kMethod, {}, R::Long, &CConnection::Stop},
        {28, "FilePathMD5", kGet, {}, R::Bstr, &CConnection::get_FilePathMD5},
    });
    // clang-format on
    return kTable;
}

// The version as a number: the version text converted.
Variant CConnection::get_fVer(const CallArgs&) {
    return Variant::Float(base::kVersionNumber);
}

// Does nothing and leaves the result unset: the script sees an empty value.
Variant CConnection::get_ErrorStr(const CallArgs&) {
    return {};
}

// The texts of the record, or empty ones without a record.
namespace {
// Returns the texts by value, so each getter works on its own copy; without a record every text
// field is empty.
transfer::RecordTexts TextsOf(const std::shared_ptr<transfer::TransferRecord>& record) {
    return record ? record->Texts() : transfer::RecordTexts{};
}
}  // namespace

Variant CConnection::get_ServerIPAddress(const CallArgs&) {
    return Variant::String(TextsOf(record_).address);
}

Variant CConnection::get_IPAddress(const CallArgs&) {
    return Variant::String(TextsOf(record_).address);
}

Variant CConnection::get_FileTitle(const CallArgs&) {
    return Variant::String(TextsOf(record_).filePath);
}

Variant CConnection::get_FileSize(const CallArgs&) {
    // The size is read atomically and returned through Variant::DecimalUnsigned; it is 0 without a
    // record.
    return Variant::DecimalUnsigned(record_ ? record_->fileSize.load() : 0);
}

Variant CConnection::get_CompleteSize(const CallArgs&) {
    return Variant::DecimalUnsigned(record_ ? record_->progress.completed.load() : 0);
}

Variant CConnection::get_HistorySize(const CallArgs&) {
    return Variant::DecimalUnsigned(record_ ? record_->progress.history.load() : 0);
}

// -1.0 without a record, which keeps it apart from a transfer standing at 0 percent.
Variant CConnection::get_Percent(const CallArgs&) {
    return Variant::Double(record_ ? record_->progress.percent.load() : -1.0);
}

Variant CConnection::get_Speed(const CallArgs&) {
    return Variant::Long(record_ ? record_->progress.speed.load() : -1);
}

// Reports only whether a record is attached, not whether the transfer still runs; isOver reports
// completion.
Variant CConnection::get_isActive(const CallArgs&) {
    return Variant::Long(record_ ? 1 : 0);
}

Variant CConnection::get_FileMD5(const CallArgs&) {
    return Variant::String(TextsOf(record_).fingerprint);
}

Variant CConnection::get_type(const CallArgs&) {
    return Variant::Long(record_ ? record_->type.load() : 0);
}

// Local time of the start; empty while unset.
Variant CConnection::get_StartTime(const CallArgs&) {
    const int64_t start = record_ ? record_->progress.startTime.load() : 0;
    return Variant::String(start == 0 ? std::string() : base::FormatLocalTime(start));
}

// Local time of the end, shown only once every byte has been moved.
Variant CConnection::get_EndTime(const CallArgs&) {
    // Example: with 500 of 1000 bytes moved the text is empty even if an end time is stored; at
    // 1000 of 1000 a stored end time is formatted, while an end time of 0 still gives empty text.
    if (!record_ || record_->progress.completed.load() != record_->fileSize.load()) {
        return Variant::String({});
    }
    const int64_t end = record_->progress.endTime.load();
    return Variant::String(end == 0 ? std::string() : base::FormatLocalTime(end));
}

Variant CConnection::get_sID(const CallArgs&) {
    return Variant::String(sID_);
}

// The ID lives only in this view object, so two views of one record keep separate values, and a
// view without a record still stores it.
Variant CConnection::put_sID(const CallArgs& args) {
    sID_ = args.Text(0);
    return {};
}

Variant CConnection::get_HostName(const CallArgs&) {
    return Variant::String(TextsOf(record_).hostName);
}

Variant CConnection::put_HostName(const CallArgs& args) {
    if (record_) {
        // The name is cut to transfer::kHostNameChars before it is stored; without a record the
        // value is dropped and the call still succeeds.
        const std::string name = transfer::CutText(args.Text(0), transfer::kHostNameChars);
        record_->EditTexts([&](transfer::RecordTexts& t) { t.hostName = name; });
    }
    return {};
}

Variant CConnection::get_FileSavePath(const CallArgs&) {
    return Variant::String(TextsOf(record_).savePath);
}

Variant CConnection::get_isOver(const CallArgs&) {
    return Variant::Long(record_ && record_->progress.finished.load() ? 1 : 0);
}

Variant CConnection::get_RootDir(const CallArgs&) {
    return Variant::String(TextsOf(record_).rootDir);
}

Variant CConnection::get_isDir(const CallArgs&) {
    return Variant::Long(record_ && record_->isFolder.load() ? 1 : 0);
}

Variant CConnection::get_SendFileNum(const CallArgs&) {
    return Variant::ULong(record_ ? record_->folderFileCount.load() : 0);
}

Variant CConnection::get_SendedFileSizeLow(const CallArgs&) {
    return Variant::DecimalUnsigned(record_ ? record_->folderDoneBytes.load() : 0);
}

Variant CConnection::get_isError(const CallArgs&) {
    return Variant::Long(record_ ? record_->errorState.load() : 0);
}

Variant CConnection::get_sError(const CallArgs&) {
    return Variant::String(record_ ? record_->ResultText() : std::string());
}

// Always reports false, whatever the record holds.
Variant CConnection::get_isBigFile(const CallArgs&) {
    return Variant::Boolean(false);
}

// Cancels a running send (its worker stops after the current block) or a cancellable download.
// A finished transfer keeps its outcome; a received file has no cancel path here.
Variant CConnection::Stop(const CallArgs&) {
    // Returns 0 only when there is no record; every other path returns 1, including a received
    // file or a send without a job, where nothing is changed.
    if (!record_) {
        return Variant::Long(0);
    }
    transfer::TransferRecord& r = *record_;
    // A finished transfer is left untouched, so its errorState and result text keep the real
    // outcome.
    if (r.progress.finished.load()) {
        return Variant::Long(1);
    }
    const int32_t type = r.type.load();
    // A send can be stopped only while a job exists, and a download only while it is marked
    // cancellable; the send sets jobStop for its worker, and the download sets progress.cancelled.
    const bool send = type == transfer::kRecordSend && r.hasJob.load();
    const bool download = type == transfer::kRecordDownload && r.cancellable.load();
    if (send || download) {
        if (send) {
            r.jobStop.store(true);
        } else {
            r.progress.cancelled.store(true);
        }
        // Both kinds are then marked failed with the stop text, so isError and sError report the
        // stop from this call on.
        r.errorState.store(transfer::kErrorFailed);
        r.EditTexts([](transfer::RecordTexts& t) { t.resultText = transfer::kStopText; });
    }
    return Variant::Long(1);
}

// MD5 text of the root folder of a folder transfer, else of the file's GB18030 name.
Variant CConnection::get_FilePathMD5(const CallArgs&) {
    if (!record_) {
        return Variant::String({});
    }
    const transfer::RecordTexts texts = record_->Texts();
    // Both branches hash GB18030 bytes: a folder's root directory is first converted from UTF-8,
    // while a file uses its already encoded name.
    if (record_->isFolder.load()) {
        return Variant::String(base::Md5TextOf(base::Utf8ToGb18030(texts.rootDir)));
    }
    return Variant::String(base::Md5TextOf(texts.fileData.nameEncoded));
}

}  // namespace zv::script
