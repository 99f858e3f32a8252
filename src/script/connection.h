/*
 * Declares CConnection, the script object that shows one transfer record through IConnection. It
 * holds the record by shared pointer, so the record stays alive while a script keeps the view; a
 * default-constructed view has none. The handlers are private and are reached through the member
 * pointers that Table() lists.
 */
#pragma once

#include <memory>
#include <string>

#include "script/interface_table.h"
#include "transfer/transfer_record.h"

namespace zv::script {

/// The script view of one transfer record (IConnection).
class CConnection : public ScriptObject<CConnection> {
public:
    /// The interface table of IConnection.
    static const InterfaceTable<CConnection>& Table();

    /// A view without a record (what creating the class by its ProgID gives).
    CConnection() = default;
    /// A view of a transfer record.
    explicit CConnection(std::shared_ptr<transfer::TransferRecord> record)
        : record_(std::move(record)) {}

    /// The record shown (may be null).
    const std::shared_ptr<transfer::TransferRecord>& record() const { return record_; }

private:
    // Null for a view made by ProgID; every getter that reads the record checks it first.
    std::shared_ptr<transfer::TransferRecord> record_;
    // Set and read only through the sID property and never stored in the record, so the value ends
    // with this view.
    std::string sID_;

    Variant get_ServerIPAddress(const CallArgs& args);
    Variant get_IPAddress(const CallArgs& args);
    Variant get_FileTitle(const CallArgs& args);
    Variant get_FileSize(const CallArgs& args);
    Variant get_CompleteSize(const CallArgs& args);
    Variant get_HistorySize(const CallArgs& args);
    Variant get_Percent(const CallArgs& args);
    Variant get_Speed(const CallArgs& args);
    Variant get_isActive(const CallArgs& args);
    Variant get_FileMD5(const CallArgs& args);
    Variant get_type(const CallArgs& args);
    Variant get_StartTime(const CallArgs& args);
    Variant get_EndTime(const CallArgs& args);
    Variant get_ErrorStr(const CallArgs& args);
    Variant get_sID(const CallArgs& args);
    Variant put_sID(const CallArgs& args);
    Variant get_HostName(const CallArgs& args);
    Variant put_HostName(const CallArgs& args);
    Variant get_fVer(const CallArgs& args);
    Variant get_FileSavePath(const CallArgs& args);
    Variant get_isOver(const CallArgs& args);
    Variant get_RootDir(const CallArgs& args);
    Variant get_isDir(const CallArgs& args);
    Variant get_SendFileNum(const CallArgs& args);
    Variant get_SendedFileSizeLow(const CallArgs& args);
    Variant get_isError(const CallArgs& args);
    Variant get_sError(const CallArgs& args);
    Variant get_isBigFile(const CallArgs& args);
    // The table's only method row; all other members are property accessors.
    Variant Stop(const CallArgs& args);
    Variant get_FilePathMD5(const CallArgs& args);
};

}  // namespace zv::script
