/*
 * Builds the INetLayer interface table and implements the members of CNetLayer that need neither
 * the transfer server nor discovery: version texts, members kept as fixed answers, settings access
 * and a registry check. ScriptObject::Invoke finds a member through Table(); InvokeTableMember
 * converts the page's arguments to each row's declared parameter types and calls the row's
 * handler, which returns a Variant that is then converted to the row's result type. Settings
 * members work on the options_ reference given to the constructor. Watchers() creates its window
 * watchers on first use, either on the bound app state or on this object.
 */
#include "script/net_layer.h"

#include <variant>

#include "base/product_version.h"
#include "platform/file_system.h"
#include "platform/registry.h"
#include "script/not_built.h"
#include "script/window_watcher.h"

namespace zv::script {

// The table is a function-local static, so it is built once, on the first call, and that
// initialisation is thread-safe in C++. A Get row and a Put row share DISPID 7, 25 and 29 and are
// told apart by their kind. The ids skip numbers (20, 21, 26 and others), so a DISPID is not a row
// index. Each handler receives exactly as many arguments as its row declares, in that order.
const InterfaceTable<CNetLayer>& CNetLayer::Table() {
    using namespace table;
    using R = ResultType;
    // clang-format off
    static const InterfaceTable<CNetLayer> kTable("INetLayer", {
        {1, "StartServer", kMethod, {OptVar("h"), OptVar("flag")}, R::Bool, &CNetLayer::StartServer},
        {2, "StopServer", kMethod, {}, R::Long, &CNetLayer::StopServer},
        {3, "Connections", kGet, {Long("nIndex")}, R::Dispatch, &CNetLayer::get_Connections},
        {4, "Ver", kGet, {}, R::Bstr, &CNetLayer::get_Ver},
        {5, "OrientationFile", kMethod, {Bstr("filename"), OptVar("newValue")}, R::Long, &CNetLayer::OrientationFile},
        {6, "ExistsFile", kMethod, {Bstr("sFileName")}, R::Long, &CNetLayer::ExistsFile},
        {7, "SavePath", kGet, {}, R::Bstr, &CNetLayer::get_SavePath},
        {7, "SavePath", kPut, {Bstr("value")}, R::None, &CNetLayer::put_SavePath},
        {8, "SetConfig", kMethod, {Bstr("cName"), OptVar("newValue")}, R::Variant, &CNetLayer::SetConfig},
        {9, "GetConfig", kMethod, {Bstr("cName")}, R::Variant, &CNetLayer::GetConfig},
        {10, "sVer", kGet, {}, R::Bstr, &CNetLayer::get_sVer},
        {11, "EmptyDir", kMethod, {OptVar("ir")}, R::Long, &CNetLayer::EmptyDir},
        {12, "ShellOpenFile", kMethod, {Bstr("fileFullname")}, R::Long, &CNetLayer::ShellOpenFile},
        {13, "GetNewConnectionSeq", kMethod, {}, R::Variant, &CNetLayer::GetNewConnectionSeq},
        {14, "nRecvTotFilesNumber", kGet, {}, R::Long, &CNetLayer::get_nRecvTotFilesNumber},
        {15, "FindWindowClickButton_Start", kMethod, {Bstr("name"), OptVar("p1"), OptVar("p2"), OptVar("p3")}, R::None, &CNetLayer::FindWindowClickButton_Start},
        {16, "FindWindowClickButton_End", kMethod, {Bstr("name")}, R::Variant, &CNetLayer::FindWindowClickButton_End},
        {17, "TestCMD", kMethod, {Bstr("url"), Disp("jsfun"), Bstr("jsP1"), Bstr("header"), OptVar("subdata")}, R::Variant, &CNetLayer::TestCMD},
        {18, "isExistsWindow", kMethod, {Bstr("wintite"), OptVar("classname")}, R::Bool, &CNetLayer::isExistsWindow},
        {19, "CompareIP", kMethod, {Bstr("ips"), Bstr("ipend")}, R::Long, &CNetLayer::CompareIP},
        {22, "NULL_TestServer", kMethod, {Bstr("sIp"), OptVar("nSec"), OptVar("nPort")}, R::Long, &CNetLayer::NULL_TestServer},
        {23, "OpenDialog", kMethod, {OptVar("strFilter"), OptVar("isOne")}, R::Bstr, &CNetLayer::OpenDialog},
        {24, "GetDirSize", kMethod, {Bstr("sFileName")}, R::Variant, &CNetLayer::GetDirSize},
        {25, "HostName", kGet, {}, R::Bstr, &CNetLayer::get_HostName},
        {25, "HostName", kPut, {Bstr("value")}, R::None, &CNetLayer::put_HostName},
        {27, "isFileReadOnly", kMethod, {Bstr("sHtml")}, R::Long, &CNetLayer::isFileReadOnly},
        {28, "NULL_Read", kMethod, {Bstr("sUrl"), OptVar("fBack"), OptVar("to")}, R::Bstr, &CNetLayer::NULL_Read},
        {29, "NULL_Guid", kGet, {}, R::Bstr, &CNetLayer::get_NULL_Guid},
        {29, "NULL_Guid", kPut, {Bstr("value")}, R::None, &CNetLayer::put_NULL_Guid},
        {30, "NULL_Test", kMethod, {Var("funBak"), Var("sFileName"), Var("sIp"), Var("cHostName"), OptVar("nPort"), OptVar("p5")}, R::Long, &CNetLayer::NULL_Test},
        {31, "GetFileMD5", kMethod, {Bstr("sFileName"), OptVar("s")}, R::Bstr, &CNetLayer::GetFileMD5},
        {32, "GetFileSize", kMethod, {Bstr("bsFileName")}, R::Variant, &CNetLayer::GetFileSize},
        {34, "GetDiskFree", kMethod, {Bstr("sCiPan")}, R::Variant, &CNetLayer::GetDiskFree},
        {35, "GetDiskTotal", kMethod, {Bstr("sCiPan")}, R::Variant, &CNetLayer::GetDiskTotal},
        {36, "StopClient", kMethod, {}, R::Long, &CNetLayer::StopClient},
        {37, "TestDirPower", kMethod, {Bstr("sDir")}, R::Long, &CNetLayer::TestDirPower},
        {38, "SaveDialog", kMethod, {OptVar("vfilename"), OptVar("vExt")}, R::Bstr, &CNetLayer::SaveDialog},
        {39, "ShowPop", kMethod, {Long("ty"), Bstr("bs1"), Bstr("bs2"), OptVar("bs3"), OptVar("bs4")}, R::Variant, &CNetLayer::ShowPop},
        {40, "OutDebugString", kMethod, {Bstr("i")}, R::Long, &CNetLayer::OutDebugString},
        {41, "isFirstRun", kMethod, {}, R::Bool, &CNetLayer::isFirstRun},
        {42, "isDirCouldWrite", kMethod, {Bstr("dir")}, R::Bool, &CNetLayer::isDirCouldWrite},
        {43, "ClearNotifier", kMethod, {}, R::None, &CNetLayer::ClearNotifier},
        {44, "isSupportScreen", kGet, {}, R::Bool, &CNetLayer::get_isSupportScreen},
        {45, "isSupportPop", kGet, {}, R::Bool, &CNetLayer::get_isSupportPop},
        {46, "PostFiles", kMethod, {Bstr("url"), Bstr("filedir"), Bstr("subdata"), OptVar("p1"), OptVar("p2"), OptVar("p3")}, R::Variant, &CNetLayer::PostFiles},
        {47, "TestOpenNetFile", kMethod, {Bstr("url"), OptVar("filename")}, R::Long, &CNetLayer::TestOpenNetFile},
        {48, "GetFileListJson", kMethod, {Bstr("servername"), OptVar("basepath")}, R::Bstr, &CNetLayer::GetFileListJson},
        {49, "MoveFile", kMethod, {Bstr("srcFile"), Bstr("desFile"), Var("isDelete")}, R::Variant, &CNetLayer::MoveFile},
        {50, "GetStrMD5", kMethod, {Bstr("sFileName")}, R::Bstr, &CNetLayer::GetStrMD5},
        {51, "GetLocalPathFromShareName", kMethod, {Bstr("shareName")}, R::Bstr, &CNetLayer::GetLocalPathFromShareName},
        {52, "DelShare", kMethod, {Bstr("shareName")}, R::Bool, &CNetLayer::DelShare},
        {53, "DelFileOrDir", kMethod, {Bstr("shareName")}, R::Bool, &CNetLayer::DelFileOrDir},
        {54, "AccessRights", kMethod, {Bstr("shareName"), OptVar("basepath")}, R::Bool, &CNetLayer::AccessRights},
        {55, "JugeAndCreateDir", kMethod, {Bstr("path")}, R::Bool, &CNetLayer::JugeAndCreateDir},
        {62, "UpLoadToWeb", kMethod, {Bstr("url"), Bstr("filename"), Bstr("subdata"), OptVar("s"), OptVar("nSpanSize"), OptVar("p1")}, R::Variant, &CNetLayer::UpLoadToWeb},
        {63, "DownFromWeb", kMethod, {Bstr("url"), Bstr("SavePath"), OptVar("fun"), OptVar("p1")}, R::Variant, &CNetLayer::DownFromWeb},
        {64, "isSupportPdf", kGet, {}, R::Bool, &CNetLayer::get_isSupportPdf},
        {65, "JugeIpInNetWork", kMethod, {Bstr("sIp"), OptVar("sNet")}, R::Variant, &CNetLayer::JugeIpInNetWork},
        {66, "isSupportJpgCompress", kGet, {}, R::Bool, &CNetLayer::get_isSupportJpgCompress},
        {67, "isSupportFix", kGet, {}, R::Bool, &CNetLayer::get_isSupportFix},
        {68, "isSupportOffice", kGet, {}, R::Long, &CNetLayer::get_isSupportOffice},
        {69, "DriveType", kMethod, {Bstr("dri")}, R::Long, &CNetLayer::DriveType},
        {70, "CompareFileNewer", kMethod, {Bstr("file1"), Bstr("file2")}, R::Long, &CNetLayer::CompareFileNewer},
        {71, "GetExtIcon", kMethod, {Bstr("ext")}, R::Bstr, &CNetLayer::GetExtIcon},
        {72, "isExtRelation", kMethod, {Bstr("ext")}, R::Bool, &CNetLayer::isExtRelation},
        {73, "IsSupportExe", kMethod, {Var("cExe")}, R::Variant, &CNetLayer::IsSupportExe},
        {74, "GetFileTimeModify", kMethod, {Bstr("bsFileName")}, R::Variant, &CNetLayer::GetFileTimeModify},
        {75, "getOSVersion", kMethod, {}, R::Variant, &CNetLayer::getOSVersion},
        {76, "SetFileReadonly", kMethod, {Bstr("fn"), Long("flag")}, R::Bool, &CNetLayer::SetFileReadonly},
        {78, "CheckRightMenu", kMethod, {OptVar("regstr")}, R::Variant, &CNetLayer::CheckRightMenu},
        {79, "GetDirJson", kMethod, {Bstr("fpath"), OptVar("p1"), OptVar("p2"), OptVar("pfext")}, R::Variant, &CNetLayer::GetDirJson},
        {80, "isDir", kMethod, {Bstr("fpath"), OptVar("p2")}, R::Bool, &CNetLayer::isDir},
        // LAN discovery, beyond the members above.
        {120, "StartDiscovery", kMethod, {Disp("fun"), Bstr("userId"), Bstr("name"), Long("port")}, R::Bool, &CNetLayer::StartDiscovery},
        {121, "StopDiscovery", kMethod, {}, R::Long, &CNetLayer::StopDiscovery},
        {122, "DiscoveredList", kGet, {}, R::Bstr, &CNetLayer::get_DiscoveredList},
        {130, "ChangeSavePath", kMethod, {Bstr("folder")}, R::Bstr, &CNetLayer::ChangeSavePath},
        {131, "ChangePort", kMethod, {Var("port")}, R::Bstr, &CNetLayer::ChangePort},
        {132, "ListenError", kGet, {}, R::Bstr, &CNetLayer::get_ListenError},
    });
    // clang-format on
    return kTable;
}

// options_ is held by reference, so the settings object must outlive this CNetLayer; by default it
// is the process-wide settings::Options().
CNetLayer::CNetLayer(settings::CFtsOption& options, transfer::RecordStore records)
    : options_(options), records_(records) {}

WindowWatchers& CNetLayer::Watchers() {
    // When FindAppState finds a state for the bound handle, the watchers live on that state and
    // are shared by every object bound to it; they are created on the first call.
    if (AppState* state = FindAppState(appState_)) {
        if (!state->windowWatchers)
            state->windowWatchers = std::make_shared<WindowWatchers>();
        return *state->windowWatchers;
    }
    // Otherwise, for example when no app state is bound, this object keeps its own set, also
    // created on first use.
    if (!watchers_)
        watchers_ = std::make_shared<WindowWatchers>();
    return *watchers_;
}

// The version texts: "%d.%d" of the major and minor number ("2.0").
Variant CNetLayer::get_Ver(const CallArgs&) {
    // get_Ver and get_sVer return the same text, so a page reading either property sees the same
    // value.
    return Variant::String(base::VersionText());
}
Variant CNetLayer::get_sVer(const CallArgs&) {
    return Variant::String(base::VersionText());
}

// Kept for old pages: answers 1 whatever it is given.
Variant CNetLayer::NULL_TestServer(const CallArgs&) {
    return Variant::Long(1);
}

// Members that do nothing and leave the result unset: the script sees an empty value.
Variant CNetLayer::get_HostName(const CallArgs&) {
    return {};
}
Variant CNetLayer::put_HostName(const CallArgs&) {
    return {};
}
Variant CNetLayer::NULL_Read(const CallArgs&) {
    return {};
}
Variant CNetLayer::get_NULL_Guid(const CallArgs&) {
    return {};
}
Variant CNetLayer::put_NULL_Guid(const CallArgs&) {
    return {};
}
Variant CNetLayer::StopClient(const CallArgs&) {
    return {};
}
// The first-run state lives in the settings object; this member gives no value.
Variant CNetLayer::isFirstRun(const CallArgs&) {
    return {};
}
Variant CNetLayer::ClearNotifier(const CallArgs&) {
    return {};
}

// Settings access for scripts.

Variant CNetLayer::get_SavePath(const CallArgs&) {
    // Reads the settings field directly; unlike ChangeSavePath and put_SavePath, it goes through
    // no settings function.
    return Variant::String(options_.saveDirectory);
}

Variant CNetLayer::ChangeSavePath(const CallArgs& args) {
    // Text(0) is valid because the row declares a required BSTR, so the argument has already been
    // converted to VT_BSTR. The answer is whatever text settings::ChangeSavePath returns.
    return Variant::String(settings::ChangeSavePath(options_, args.Text(0)));
}

Variant CNetLayer::put_SavePath(const CallArgs& args) {
    // This is a property put whose row has R::None, so the empty Variant returned below is not
    // shown to the page.
    settings::PutSavePath(options_, args.Text(0));
    return {};
}

Variant CNetLayer::SetConfig(const CallArgs& args) {
    // args[1] is the optional newValue. It is VT_ERROR when the page leaves it out, and
    // ToConfigArgument classifies that as Kind::Omitted.
    const Variant& newValue = args[1];
    settings::SetConfigResult result =
        settings::SetConfig(options_, args.Text(0), ToConfigArgument(newValue));
    switch (result.kind) {
        case settings::SetConfigResult::Kind::Argument:
            // The caller's own Variant is echoed back with its original type. For example, a
            // VT_BOOL true comes back as VT_BOOL, not as the -1 stored in the ConfigArgument.
            return newValue;
        case settings::SetConfigResult::Kind::Integer:
            // The settings layer supplied a number of its own, which is returned as a LONG.
            return Variant::Long(result.integer);
        case settings::SetConfigResult::Kind::Nothing:
            break;
    }
    // Kind::Nothing, and any kind the switch does not list, gives an empty Variant.
    return {};
}

Variant CNetLayer::GetConfig(const CallArgs& args) {
    settings::ConfigValue value = settings::GetConfig(options_, args.Text(0));
    // An int32_t setting comes back as a LONG; any other setting is read as text.
    if (const int32_t* number = std::get_if<int32_t>(&value)) {
        return Variant::Long(*number);
    }
    return Variant::String(std::get<std::string>(value));
}

// Sets one kind for each VARIANT type. number is filled for every kind except Text and Omitted,
// and text only for Text.
settings::ConfigArgument CNetLayer::ToConfigArgument(const Variant& value) {
    using Kind = settings::ConfigArgument::Kind;
    settings::ConfigArgument arg;
    switch (value.type()) {
        case VT_ERROR:
            arg.kind = Kind::Omitted;
            break;
        case VT_BSTR:
            arg.kind = Kind::Text;
            arg.text = value.TextValue();
            break;
        // VT_I2 keeps a kind separate from VT_I4 and VT_INT, so settings::SetConfig can tell a
        // 16-bit argument apart even though both store an int32_t.
        case VT_I2:
            arg.kind = Kind::Integer16;
            arg.number = static_cast<int32_t>(value.IntegerValue());
            break;
        case VT_I4:
        case VT_INT:
            arg.kind = Kind::Integer32;
            arg.number = static_cast<int32_t>(value.IntegerValue());
            break;
        case VT_BOOL:
            arg.kind = Kind::Boolean;
            // Any non-zero VT_BOOL becomes -1 and zero stays 0. For example, a stored 1 gives -1.
            arg.number = value.IntegerValue() != 0 ? -1 : 0;
            break;
        default:
            // Other types carry no 32-bit integer of their own: numbers that fit are taken by
            // value, anything else counts as 0.
            arg.kind = Kind::Other;
            arg.number = value.ToLong().value_or(0);
            break;
    }
    return arg;
}

// Kept for old pages: answers 0. The upload of a fixed test file to a fixed address of the
// office server that it once started is not made: no such file or address exists here, and a
// page must not upload something its user did not choose.
Variant CNetLayer::NULL_Test(const CallArgs&) {
    // Every argument is ignored and no transfer is started.
    return Variant::Long(0);
}

// The module path the file-manager extension registered for its class (the class zv2.so
// writes, so the answer follows a real registration); false when the key or the value is
// missing or the module file is gone. regstr is not used.
Variant CNetLayer::CheckRightMenu(const CallArgs&) {
    // Reads the text of the key's InprocServer32 subkey for the class; the result is empty
    // (nullopt) when the key or the value is absent.
    const std::optional<std::string> module = platform::registry::GetText(
        platform::RegistryRoot::ClassesRoot,
        "CLSID\\{F23B895E-0943-4F2F-A597-00F94096115F}\\InprocServer32", "");
    // The file is checked as well as the registry text, so a registration whose module was deleted
    // still answers false. The answer is either a string or a Boolean, which the R::Variant row
    // passes through unchanged.
    return module && platform::IsRegularFile(*module) ? Variant::String(*module)
                                                      : Variant::Boolean(false);
}

}  // namespace zv::script
