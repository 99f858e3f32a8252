#pragma once

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "pipe/menu_pipe_server.h"
#include "script/app_state.h"
#include "script/interface_table.h"
#include "settings/fts_option.h"

namespace zv::net {
struct CXmlHostList;
}  // namespace zv::net

namespace zv::script {

/// The page's external object: host, window and process services, and the door to the other objects
/// (IHostInfo).
class CHostInfo : public ScriptObject<CHostInfo> {
public:
    /// The interface table of IHostInfo.
    static const InterfaceTable<CHostInfo>& Table();

    /// A new object working on the given settings object (the process-wide one by default).
    explicit CHostInfo(settings::CFtsOption& options = settings::Options());
    /// Waits for pages still being saved in the background.
    ~CHostInfo() override;

    /// The app state handle given by SetZVStateData, 0 for objects a script created.
    AppStateHandle appState() const { return appState_; }

    /// The menu the menu pipe hands out: MenuXml and the configuration record.
    const std::shared_ptr<pipe::MenuState>& menuState() const { return menuState_; }

private:
    bool HasNotifyWindow() const;
    void RegisterHotkeysFromSettings();
    // The tray object of the app state, created on first use; null without an app state.
    DispatchPtr TrayObject();
    // The host identity record, identified on first use.
    const net::CXmlHostList& Identity();

    settings::CFtsOption& options_;
    AppStateHandle appState_ = 0;
    std::shared_ptr<net::CXmlHostList> identity_;
    std::shared_ptr<pipe::MenuState> menuState_ = std::make_shared<pipe::MenuState>();
    // The menu pipe server (StartBroad/StopBroad); declared after its state so that releasing
    // the object stops the thread first.
    std::unique_ptr<pipe::MenuPipeServer> menuServer_;
    // Pages being saved in the background (SaveURL2Mth with a function object).
    struct PageSaveTask {
        std::atomic<bool> done{false};
        std::thread thread;
    };
    std::vector<std::unique_ptr<PageSaveTask>> pageSaves_;

    Variant StartBroad(const CallArgs& args);
    Variant GetXMLDom(const CallArgs& args);
    Variant GetTempFilePath(const CallArgs& args);
    Variant SetMaxMinWidthHeight(const CallArgs& args);
    Variant get_fVer(const CallArgs& args);
    Variant ActiveWindow(const CallArgs& args);
    Variant get_Guid(const CallArgs& args);
    Variant GetClientInfo(const CallArgs& args);
    Variant Update(const CallArgs& args);
    Variant ReadHTML(const CallArgs& args);
    Variant DeleteSelf(const CallArgs& args);
    Variant get_Ip(const CallArgs& args);
    Variant SaveTextToFile(const CallArgs& args);
    Variant RegRightMenu(const CallArgs& args);
    Variant SetHotKey(const CallArgs& args);
    Variant GetClipBoardFile(const CallArgs& args);
    Variant GetClipBoardBitMapFilename(const CallArgs& args);
    Variant SetHotKeyCScreen(const CallArgs& args);
    Variant get_sVer(const CallArgs& args);
    Variant SetAutoRun(const CallArgs& args);
    Variant get_exePath(const CallArgs& args);
    Variant get_gPort(const CallArgs& args);
    Variant put_gPort(const CallArgs& args);
    Variant get_nType(const CallArgs& args);
    Variant get_viewPath(const CallArgs& args);
    Variant get_viewName(const CallArgs& args);
    Variant SetHotKeyWB(const CallArgs& args);
    Variant GetExeState(const CallArgs& args);
    Variant get_MenuXml(const CallArgs& args);
    Variant put_MenuXml(const CallArgs& args);
    Variant GetMenuConfig(const CallArgs& args);
    Variant OpenWindow(const CallArgs& args);
    Variant StopBroad(const CallArgs& args);
    Variant GO(const CallArgs& args);
    Variant CapScreen(const CallArgs& args);
    Variant SetZVStateData(const CallArgs& args);
    Variant DiraZurServerPanel(const CallArgs& args);
    Variant AllIp(const CallArgs& args);
    Variant DownLoadFile(const CallArgs& args);
    Variant get_ComputerName(const CallArgs& args);
    Variant get_dataPath(const CallArgs& args);
    Variant get_VerCompanyName(const CallArgs& args);
    Variant PlaySnd(const CallArgs& args);
    Variant RunProcess(const CallArgs& args);
    Variant PowerOffWindows(const CallArgs& args);
    Variant get_mydocPath(const CallArgs& args);
    Variant get_SC(const CallArgs& args);
    Variant get_isHaveNormalIp(const CallArgs& args);
    Variant SetWindowTitle(const CallArgs& args);
    Variant UpdateSelfZip(const CallArgs& args);
    Variant GetScreenShotFileName(const CallArgs& args);
    Variant OpenPdf(const CallArgs& args);
    Variant SaveURL2Mth(const CallArgs& args);
    Variant SetIEPrint(const CallArgs& args);
    Variant GetLastFrame(const CallArgs& args);
};

}  // namespace zv::script
