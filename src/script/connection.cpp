#include "script/connection.h"

namespace zv::script {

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

// The version as a number: the text "2.0" converted.
Variant CConnection::get_fVer(const CallArgs&) {
    return Variant::Float(2.0f);
}

// Does nothing and leaves the result unset: the script sees an empty value.
Variant CConnection::get_ErrorStr(const CallArgs&) {
    return {};
}

// FIXME: transfer records.
Variant CConnection::get_ServerIPAddress(const CallArgs&) {
    return {};
}

// FIXME: transfer records.
Variant CConnection::get_IPAddress(const CallArgs&) {
    return {};
}

// FIXME: transfer records.
Variant CConnection::get_FileTitle(const CallArgs&) {
    return {};
}

// FIXME: transfer records.
Variant CConnection::get_FileSize(const CallArgs&) {
    return {};
}

// FIXME: transfer records.
Variant CConnection::get_CompleteSize(const CallArgs&) {
    return {};
}

// FIXME: transfer records.
Variant CConnection::get_HistorySize(const CallArgs&) {
    return {};
}

// FIXME: transfer records.
Variant CConnection::get_Percent(const CallArgs&) {
    return {};
}

// FIXME: transfer records.
Variant CConnection::get_Speed(const CallArgs&) {
    return {};
}

// FIXME: transfer records.
Variant CConnection::get_isActive(const CallArgs&) {
    return {};
}

// FIXME: transfer records.
Variant CConnection::get_FileMD5(const CallArgs&) {
    return {};
}

// FIXME: transfer records.
Variant CConnection::get_type(const CallArgs&) {
    return {};
}

// FIXME: transfer records.
Variant CConnection::get_StartTime(const CallArgs&) {
    return {};
}

// FIXME: transfer records.
Variant CConnection::get_EndTime(const CallArgs&) {
    return {};
}

// FIXME: transfer records.
Variant CConnection::get_sID(const CallArgs&) {
    return {};
}

// FIXME: transfer records.
Variant CConnection::put_sID(const CallArgs&) {
    return {};
}

// FIXME: transfer records.
Variant CConnection::get_HostName(const CallArgs&) {
    return {};
}

// FIXME: transfer records.
Variant CConnection::put_HostName(const CallArgs&) {
    return {};
}

// FIXME: transfer records.
Variant CConnection::get_FileSavePath(const CallArgs&) {
    return {};
}

// FIXME: transfer records.
Variant CConnection::get_isOver(const CallArgs&) {
    return {};
}

// FIXME: transfer records.
Variant CConnection::get_RootDir(const CallArgs&) {
    return {};
}

// FIXME: transfer records.
Variant CConnection::get_isDir(const CallArgs&) {
    return {};
}

// FIXME: transfer records.
Variant CConnection::get_SendFileNum(const CallArgs&) {
    return {};
}

// FIXME: transfer records.
Variant CConnection::get_SendedFileSizeLow(const CallArgs&) {
    return {};
}

// FIXME: transfer records.
Variant CConnection::get_isError(const CallArgs&) {
    return {};
}

// FIXME: transfer records.
Variant CConnection::get_sError(const CallArgs&) {
    return {};
}

// FIXME: transfer records.
Variant CConnection::get_isBigFile(const CallArgs&) {
    return {};
}

// FIXME: transfer records.
Variant CConnection::Stop(const CallArgs&) {
    return {};
}

// FIXME: transfer records.
Variant CConnection::get_FilePathMD5(const CallArgs&) {
    return {};
}

}  // namespace zv::script
