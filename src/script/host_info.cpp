#include "script/host_info.h"

#include "base/encoding.h"
#include "base/product_version.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "script/companion_programs.h"
#include "script/net_layer.h"
#include "script/not_built.h"
#include "script/page_paths.h"
#include "script/sys_tray.h"
#include "script/xml_http.h"
#include "script/xml_object.h"

namespace zv::script {

const InterfaceTable<CHostInfo>& CHostInfo::Table() {
    using namespace table;
    using R = ResultType;
    // clang-format off
    static const InterfaceTable<CHostInfo> kTable("IHostInfo", {
        {1, "StartBroad", kMethod, {OptVar("hHandle1")}, R::Long, &CHostInfo::StartBroad},
        {2, "GetXMLDom", kMethod, {OptVar("hHandle1")}, R::Dispatch, &CHostInfo::GetXMLDom},
        {3, "GetTempFilePath", kMethod, {}, R::Bstr, &CHostInfo::GetTempFilePath},
        {4, "SetMaxMinWidthHeight", kMethod, {Long("minW"), Long("minH"), Long("maxW"), Long("maxH")}, R::Bstr, &CHostInfo::SetMaxMinWidthHeight},
        {5, "fVer", kGet, {}, R::Float, &CHostInfo::get_fVer},
        {6, "ActiveWindow", kMethod, {OptVar("nMsg"), OptVar("indowName")}, R::None, &CHostInfo::ActiveWindow},
        {7, "Guid", kGet, {}, R::Bstr, &CHostInfo::get_Guid},
        {11, "GetClientInfo", kMethod, {}, R::Bstr, &CHostInfo::GetClientInfo},
        {12, "Update", kMethod, {OptVar("pVer"), OptVar("url")}, R::Bstr, &CHostInfo::Update},
        {14, "ReadHTML", kMethod, {Bstr("sFile")}, R::Bstr, &CHostInfo::ReadHTML},
        {15, "DeleteSelf", kMethod, {}, R::Long, &CHostInfo::DeleteSelf},
        {17, "Ip", kGet, {}, R::Bstr, &CHostInfo::get_Ip},
        {19, "SaveTextToFile", kMethod, {Bstr("filepath"), Bstr("txt"), OptVar("isAdd"), OptVar("cdty")}, R::Bstr, &CHostInfo::SaveTextToFile},
        {20, "RegRightMenu", kMethod, {OptVar("isAdmin")}, R::Bool, &CHostInfo::RegRightMenu},
        {21, "SetHotKey", kMethod, {Bstr("sKey"), OptVar("sOldKey")}, R::Bool, &CHostInfo::SetHotKey},
        {23, "GetClipBoardFile", kMethod, {}, R::Bstr, &CHostInfo::GetClipBoardFile},
        {24, "GetClipBoardBitMapFilename", kMethod, {OptVar("inFileName")}, R::Bstr, &CHostInfo::GetClipBoardBitMapFilename},
        {25, "SetHotKeyCScreen", kMethod, {Bstr("sKey"), OptVar("sOldKey")}, R::Bool, &CHostInfo::SetHotKeyCScreen},
        {26, "sVer", kGet, {}, R::Bstr, &CHostInfo::get_sVer},
        {28, "SetAutoRun", kMethod, {OptVar("v1"), OptVar("v2")}, R::Bool, &CHostInfo::SetAutoRun},
        {29, "exePath", kGet, {}, R::Bstr, &CHostInfo::get_exePath},
        {30, "gPort", kGet, {}, R::Long, &CHostInfo::get_gPort},
        {30, "gPort", kPut, {Long("value")}, R::None, &CHostInfo::put_gPort},
        {31, "nType", kGet, {}, R::Long, &CHostInfo::get_nType},
        {35, "viewPath", kGet, {}, R::Bstr, &CHostInfo::get_viewPath},
        {36, "viewName", kGet, {}, R::Bstr, &CHostInfo::get_viewName},
        {37, "SetHotKeyWB", kMethod, {Bstr("sKey"), OptVar("sOldKey")}, R::Bool, &CHostInfo::SetHotKeyWB},
        {38, "GetExeState", kMethod, {Long("t")}, R::Variant, &CHostInfo::GetExeState},
        {40, "MenuXml", kGet, {}, R::Bstr, &CHostInfo::get_MenuXml},
        {40, "MenuXml", kPut, {Bstr("value")}, R::None, &CHostInfo::put_MenuXml},
        {41, "GetMenuConfig", kMethod, {Bstr("name")}, R::Variant, &CHostInfo::GetMenuConfig},
        {42, "OpenWindow", kMethod, {Bstr("url"), OptVar("sID"), OptVar("title"), OptVar("p4")}, R::Variant, &CHostInfo::OpenWindow},
        {43, "StopBroad", kMethod, {}, R::None, &CHostInfo::StopBroad},
        {44, "GO", kMethod, {Long("t")}, R::Dispatch, &CHostInfo::GO},
        {45, "CapScreen", kMethod, {Long("isHideVozida")}, R::None, &CHostInfo::CapScreen},
        {46, "SetZVStateData", kMethod, {Long("wn"), Long("wn2")}, R::None, &CHostInfo::SetZVStateData},
        {47, "DiraZurServerPanel", kMethod, {OptVar("to")}, R::Bool, &CHostInfo::DiraZurServerPanel},
        {48, "AllIp", kMethod, {OptVar("p1")}, R::Bstr, &CHostInfo::AllIp},
        {49, "DownLoadFile", kMethod, {Bstr("src"), Bstr("xpath")}, R::Bool, &CHostInfo::DownLoadFile},
        {55, "ComputerName", kGet, {}, R::Bstr, &CHostInfo::get_ComputerName},
        {57, "dataPath", kGet, {}, R::Bstr, &CHostInfo::get_dataPath},
        {58, "VerCompanyName", kGet, {}, R::Bstr, &CHostInfo::get_VerCompanyName},
        {61, "PlaySnd", kMethod, {Bstr("sndPath")}, R::None, &CHostInfo::PlaySnd},
        {62, "RunProcess", kMethod, {Bstr("exePath"), OptVar("flag"), OptVar("vCmd")}, R::Variant, &CHostInfo::RunProcess},
        {67, "PowerOffWindows", kMethod, {Var("p")}, R::None, &CHostInfo::PowerOffWindows},
        {68, "mydocPath", kGet, {}, R::Bstr, &CHostInfo::get_mydocPath},
        {69, "SC", kGet, {}, R::Bstr, &CHostInfo::get_SC},
        {70, "isHaveNormalIp", kGet, {}, R::Variant, &CHostInfo::get_isHaveNormalIp},
        {71, "SetWindowTitle", kMethod, {OptVar("title")}, R::Bool, &CHostInfo::SetWindowTitle},
        {72, "UpdateSelfZip", kMethod, {Bstr("title")}, R::Bool, &CHostInfo::UpdateSelfZip},
        {73, "GetScreenShotFileName", kMethod, {}, R::Bstr, &CHostInfo::GetScreenShotFileName},
        {74, "OpenPdf", kMethod, {Bstr("_f"), Var("v2")}, R::Bool, &CHostInfo::OpenPdf},
        {75, "SaveURL2Mth", kMethod, {Bstr("_url"), OptVar("v2"), OptVar("v3")}, R::Variant, &CHostInfo::SaveURL2Mth},
        {79, "SetIEPrint", kMethod, {Bstr("_f"), Bstr("v2")}, R::Bool, &CHostInfo::SetIEPrint},
        {80, "GetLastFrame", kMethod, {}, R::Dispatch, &CHostInfo::GetLastFrame},
    });
    // clang-format on
    return kTable;
}

CHostInfo::CHostInfo(settings::CFtsOption& options) : options_(options) {}

// The version as a number: the version text converted.
Variant CHostInfo::get_fVer(const CallArgs&) {
    return Variant::Float(base::kVersionNumber);
}

// Hands out the other objects: 1 the tray object (one per app state), 2 a new file and
// transfer object bound to the app state, 3 a new HTTP request object, 5 a new XML object;
// anything else null.
Variant CHostInfo::GO(const CallArgs& args) {
    switch (args.Long(0)) {
        case 1:
            return Variant::Object(TrayObject());
        case 2:
            try {
                auto netLayer = std::make_shared<CNetLayer>(options_);
                netLayer->BindAppState(appState_);
                return Variant::Object(std::move(netLayer));
            } catch (const std::exception&) {
                platform::ShowMessage("创建文件对象失败", "提示");
                return Variant::Object(nullptr);
            }
        case 3:
            return Variant::Object(std::make_shared<CYXmlHttp>());
        case 5:
            return Variant::Object(std::make_shared<CXML>());
        default:
            return Variant::Object(nullptr);
    }
}

DispatchPtr CHostInfo::TrayObject() {
    AppState* state = FindAppState(appState_);
    if (!state) {
        // The tray belongs to the main window; an object without one has no tray to give.
        return nullptr;
    }
    if (!state->tray) {
        auto tray = std::make_shared<CYSysTray>();
        tray->BindAppState(appState_);
        tray->Initialise(options_);
        state->tray = std::move(tray);
    }
    return state->tray;
}

// wn is the app state handle; a zero wn does nothing. wn2 is not used.
Variant CHostInfo::SetZVStateData(const CallArgs& args) {
    if (args.Long(0) == 0) {
        return {};
    }
    appState_ = args.Long(0);
    RegisterHotkeysFromSettings();
    return {};
}

// A numeric argument other than 10 (re)starts the menu pipe server with a fresh state; 10
// only resets the state (a running server keeps running). Anything else does nothing. 1 when
// it acted.
Variant CHostInfo::StartBroad(const CallArgs& args) {
    const Variant& handle = args[0];
    if (!handle.IsNumber()) {
        return Variant::Long(0);
    }
    if (handle.ToDouble().value_or(0) != 10) {
        if (!menuServer_) {
            menuServer_ = std::make_unique<pipe::MenuPipeServer>(options_.pipeMenu, menuState_);
        }
        menuServer_->Stop();
        menuServer_->Start();
    }
    return Variant::Long(1);
}

// A new XML object: a text holding both "<" and ">" is parsed, any other text is a page path
// to load; anything else gives an empty document. The object comes back even when loading
// failed (its isLoadOk tells).
Variant CHostInfo::GetXMLDom(const CallArgs& args) {
    auto dom = std::make_shared<CXML>();
    if (args[0].IsText()) {
        const std::string& text = args[0].TextValue();
        if (text.find('<') != std::string::npos && text.find('>') != std::string::npos) {
            dom->Document().LoadXml(base::Utf8ToGb18030(text));
        } else {
            dom->Document().Load(ExpandPagePath(options_, text));
        }
    }
    return Variant::Object(std::move(dom));
}

// Runs the installer beside the program, hidden, with " -r" and waits: true when it ends with
// 1. Without the installer the user is told to fetch the missing module. isAdmin is not used.
Variant CHostInfo::RegRightMenu(const CallArgs&) {
    const std::string installer = options_.programDirectory + std::string(companion::kInstaller);
    if (!platform::IsRegularFile(installer)) {
        platform::ShowMessage("修复模块缺失,建议使用泽维助手下载缺失模块", "提示");
        return Variant::Boolean(false);
    }
    platform::RunRequest request;
    request.file = installer;
    request.parameters = " -r";
    request.showCommand = platform::kShowHide;
    request.wait = true;
    const platform::RunResult result = platform::RunProgram(request);
    return Variant::Boolean(result.started && result.exitCode == 1);
}

// The menu text the menu pipe hands out (a copy).
Variant CHostInfo::get_MenuXml(const CallArgs&) {
    return Variant::String(menuState_->MenuXml());
}

// Replaces the menu text with a copy.
Variant CHostInfo::put_MenuXml(const CallArgs& args) {
    menuState_->SetMenuXml(args.Text(0));
    return {};
}

// A bit of the menu flags as VT_UI4 0/1 by its name, "MaxsubEachMenu" as VT_UI1; any other
// name (compared exactly) the VT_I2 0.
Variant CHostInfo::GetMenuConfig(const CallArgs& args) {
    static constexpr std::string_view kFlagNames[] = {"isGeren",  "isBumen",   "isGongshi",
                                                      "isQunfa",  "isTongshi", "isGuilei",
                                                      "isTaobao", "isConfirem"};
    const std::string& name = args.Text(0);
    const pipe::MenuConfig config = menuState_->Config();
    for (uint32_t bit = 0; bit < std::size(kFlagNames); ++bit) {
        if (name == kFlagNames[bit]) {
            return Variant::ULong((config.menuFlags >> bit) & 1u);
        }
    }
    if (name == "MaxsubEachMenu") {
        return Variant::Byte(config.maxSubEachMenu);
    }
    return Variant::Short(0);
}

// Stops the menu pipe server (nothing when it does not run).
Variant CHostInfo::StopBroad(const CallArgs&) {
    if (menuServer_) {
        menuServer_->Stop();
    }
    return {};
}

}  // namespace zv::script
