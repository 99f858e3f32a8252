#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/file_dialog.h"

#include "script/app_state.h"
#include "script/interface_table.h"
#include "settings/fts_option.h"
#include "transfer/transfer_list.h"

namespace zv::script {

class NetLayerDiscovery;
class NetLayerTransfer;
class WindowWatchers;

/// The file, transfer and settings object of the page (INetLayer).
class CNetLayer : public ScriptObject<CNetLayer> {
public:
    /// The interface table of INetLayer.
    static const InterfaceTable<CNetLayer>& Table();

    /// A new object working on the given settings object and transfer records (the process-wide
    /// ones by default).
    explicit CNetLayer(settings::CFtsOption& options = settings::Options(),
                       transfer::RecordStore records = transfer::RecordStore::Process());

    /// Binds the object to the main window's app state (objects the host hands to the page).
    void BindAppState(AppStateHandle handle) { appState_ = handle; }
    /// The bound app state handle, 0 when unbound.
    AppStateHandle appState() const { return appState_; }

    /// How SetConfig classifies its newValue argument.
    static settings::ConfigArgument ToConfigArgument(const Variant& value);

    /// A dialog filter text ("name\npatterns\n..." or with "|") as the dialog's type list.
    static std::vector<platform::FileFilter> ParseDialogFilter(std::string_view text);

private:
    settings::CFtsOption& options_;
    transfer::RecordStore records_;
    AppStateHandle appState_ = 0;
    std::shared_ptr<NetLayerTransfer> transfer_;  // the receive server, made on first use

    std::shared_ptr<WindowWatchers> watchers_;      // when no app state is bound
    std::shared_ptr<NetLayerDiscovery> discovery_;  // likewise

    // LAN discovery: the app state's (shared by the page's objects), else this object's.
    NetLayerDiscovery& Discovery();

    NetLayerTransfer& Transfer();
    // The window watchers: the app state's (shared by the page's objects), else this object's.
    WindowWatchers& Watchers();
    // A module file in the program folder, else the data folder; "" when missing.
    std::string FindModule(std::string_view name) const;

    Variant StartServer(const CallArgs& args);
    Variant StopServer(const CallArgs& args);
    Variant ChangeSavePath(const CallArgs& args);
    Variant ChangePort(const CallArgs& args);
    Variant get_ListenError(const CallArgs& args);
    Variant get_Connections(const CallArgs& args);
    Variant get_Ver(const CallArgs& args);
    Variant OrientationFile(const CallArgs& args);
    Variant ExistsFile(const CallArgs& args);
    Variant get_SavePath(const CallArgs& args);
    Variant put_SavePath(const CallArgs& args);
    Variant SetConfig(const CallArgs& args);
    Variant GetConfig(const CallArgs& args);
    Variant get_sVer(const CallArgs& args);
    Variant EmptyDir(const CallArgs& args);
    Variant ShellOpenFile(const CallArgs& args);
    Variant GetNewConnectionSeq(const CallArgs& args);
    Variant get_nRecvTotFilesNumber(const CallArgs& args);
    Variant FindWindowClickButton_Start(const CallArgs& args);
    Variant FindWindowClickButton_End(const CallArgs& args);
    Variant TestCMD(const CallArgs& args);
    Variant isExistsWindow(const CallArgs& args);
    Variant CompareIP(const CallArgs& args);
    Variant NULL_TestServer(const CallArgs& args);
    Variant OpenDialog(const CallArgs& args);
    Variant GetDirSize(const CallArgs& args);
    Variant get_HostName(const CallArgs& args);
    Variant put_HostName(const CallArgs& args);
    Variant isFileReadOnly(const CallArgs& args);
    Variant NULL_Read(const CallArgs& args);
    Variant get_NULL_Guid(const CallArgs& args);
    Variant put_NULL_Guid(const CallArgs& args);
    Variant NULL_Test(const CallArgs& args);
    Variant GetFileMD5(const CallArgs& args);
    Variant GetFileSize(const CallArgs& args);
    Variant GetDiskFree(const CallArgs& args);
    Variant GetDiskTotal(const CallArgs& args);
    Variant StopClient(const CallArgs& args);
    Variant TestDirPower(const CallArgs& args);
    Variant SaveDialog(const CallArgs& args);
    Variant ShowPop(const CallArgs& args);
    Variant OutDebugString(const CallArgs& args);
    Variant isFirstRun(const CallArgs& args);
    Variant isDirCouldWrite(const CallArgs& args);
    Variant ClearNotifier(const CallArgs& args);
    Variant get_isSupportScreen(const CallArgs& args);
    Variant get_isSupportPop(const CallArgs& args);
    Variant PostFiles(const CallArgs& args);
    Variant TestOpenNetFile(const CallArgs& args);
    Variant GetFileListJson(const CallArgs& args);
    Variant MoveFile(const CallArgs& args);
    Variant GetStrMD5(const CallArgs& args);
    Variant GetLocalPathFromShareName(const CallArgs& args);
    Variant DelShare(const CallArgs& args);
    Variant DelFileOrDir(const CallArgs& args);
    Variant AccessRights(const CallArgs& args);
    Variant JugeAndCreateDir(const CallArgs& args);
    Variant UpLoadToWeb(const CallArgs& args);
    Variant DownFromWeb(const CallArgs& args);
    Variant get_isSupportPdf(const CallArgs& args);
    Variant JugeIpInNetWork(const CallArgs& args);
    Variant get_isSupportJpgCompress(const CallArgs& args);
    Variant get_isSupportFix(const CallArgs& args);
    Variant get_isSupportOffice(const CallArgs& args);
    Variant DriveType(const CallArgs& args);
    Variant CompareFileNewer(const CallArgs& args);
    Variant GetExtIcon(const CallArgs& args);
    Variant isExtRelation(const CallArgs& args);
    Variant IsSupportExe(const CallArgs& args);
    Variant GetFileTimeModify(const CallArgs& args);
    Variant getOSVersion(const CallArgs& args);
    Variant SetFileReadonly(const CallArgs& args);
    Variant CheckRightMenu(const CallArgs& args);
    Variant GetDirJson(const CallArgs& args);
    Variant isDir(const CallArgs& args);
    Variant StartDiscovery(const CallArgs& args);
    Variant StopDiscovery(const CallArgs& args);
    Variant get_DiscoveredList(const CallArgs& args);
};

}  // namespace zv::script
