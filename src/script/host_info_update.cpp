// IHostInfo's update members: Update (the check, its progress report, the installer start),
// UpdateSelfZip (hand an archive to a copy of the program), DeleteSelf and DownLoadFile.
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>

#include "base/encoding.h"
#include "base/product.h"
#include "base/product_version.h"
#include "net/host_address.h"
#include "net/host_identity.h"
#include "net/http_win.h"
#include "net/plain_download.h"
#include "platform/file_system.h"
#include "platform/host_sources.h"
#include "platform/process.h"
#include "script/companion_programs.h"
#include "script/host_info.h"
#include "transfer/worker_set.h"
#include "update/update_check.h"

namespace zv::script {
namespace {

// The update object: one per process, made by the first check and kept to the end.
std::mutex& UpdateMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<update::UpdateState>& UpdateSlot() {
    static std::shared_ptr<update::UpdateState> state;
    return state;
}

std::shared_ptr<update::UpdateState> CurrentUpdate() {
    std::lock_guard lock(UpdateMutex());
    return UpdateSlot();
}

int64_t TickMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void StartCheck(const std::shared_ptr<update::UpdateState>& state, const std::string& dataDir) {
    transfer::WorkerSet::Transfers().Start(
        [state, dataDir] {
            update::CheckEnvironment env = update::DefaultCheckEnvironment(dataDir);
            env.welcomeLine = base::kUpdateWelcomeLine;
            update::RunUpdateCheck(*state, env);
        },
        [state] { state->stop.store(true); });
}

platform::RunResult Run(std::string file, std::string parameters, std::string verb, int show) {
    return platform::RunProgram({.file = std::move(file),
                                 .parameters = std::move(parameters),
                                 .verb = std::move(verb),
                                 .showCommand = show});
}

}  // namespace

// pVer "-1" reports, "-2" starts the downloaded installer, "-3" installs after the download;
// any other text (or none) starts a check and returns the current status.
Variant CHostInfo::Update(const CallArgs& args) {
    const std::string version = args[0].IsText() ? args[0].TextValue() : base::VersionText();
    if (version == "-1") {
        const auto state = CurrentUpdate();
        return Variant::String(state ? state->Report() : std::string());
    }
    if (version == "-2") {
        update::StartInstaller(options_.dataDirectory + std::string(update::kInstallerFile));
        return Variant::String({});
    }
    if (version == "-3") {
        if (const auto state = CurrentUpdate()) {
            state->state.store(-3);
            state->progress.store(0);
            StartCheck(state, options_.dataDirectory);
        }
        return Variant::String({});
    }
    const net::CXmlHostList& identity = Identity();
    update::CheckQuery query;
    query.server = base::kUpdateServerAddress;
    query.is64 = platform::HostSources().Is64System() != 0;
    query.osCode = options_.osCode;
    query.edition = options_.editionNumber;
    query.addresses =
        net::FormatAddressList(net::ListLocalAddresses(platform::HostSources().Adapters()), false);
    query.version = version;
    query.machineId = identity.machineId;
    query.secondId = identity.secondId;
    query.tick = TickMilliseconds();
    const std::string url = args[1].IsText()
                                ? update::BuildGivenCheckUrl(args[1].TextValue(), query)
                                : update::BuildCheckUrl(query);
    std::shared_ptr<update::UpdateState> state;
    {
        std::lock_guard lock(UpdateMutex());
        if (!UpdateSlot()) {
            UpdateSlot() = std::make_shared<update::UpdateState>();
        }
        state = UpdateSlot();
    }
    state->SetUrl(url);
    state->SetVersion(version);
    state->SetStatus(std::string(update::kStatusQuerying));  // what the check says first
    StartCheck(state, options_.dataDirectory);
    return Variant::String(state->Status());
}

// Copies the program into the save folder and starts the copy elevated with "-z": it installs
// the archive into the program folder and starts the new program; this one is expected to quit.
Variant CHostInfo::UpdateSelfZip(const CallArgs& args) {
    const std::string copy = options_.saveDirectory + std::string(companion::kUpdateCopy);
    std::error_code error;
    std::filesystem::copy_file(options_.programPath, copy,
                               std::filesystem::copy_options::overwrite_existing, error);
    if (error || ::chmod(copy.c_str(), 0755) != 0) {
        return Variant::Boolean(false);
    }
    const std::string parameters =
        "-z \"" + args.Text(0) + "\" \"" + options_.programDirectory + "\"";
    return Variant::Boolean(Run(copy, parameters, "runas", platform::kShowNormal).started);
}

// Starts the first removal helper found: the installer helper with "-d" (program folder, then
// data folder), else the uninstaller elevated, else the old removal helper elevated with "-d".
Variant CHostInfo::DeleteSelf(const CallArgs&) {
    for (const std::string& folder : {options_.programDirectory, options_.dataDirectory}) {
        const std::string helper = folder + std::string(companion::kInstaller);
        if (platform::IsRegularFile(helper)) {
            Run(helper, "-d", {}, platform::kShowHide);
            return Variant::Long(0);
        }
    }
    const std::string uninstaller =
        options_.programDirectory + std::string(companion::kUninstaller);
    if (platform::IsRegularFile(uninstaller)) {
        Run(uninstaller, {}, "runas", platform::kShowMaximized);
        return Variant::Long(0);
    }
    const std::string remover = options_.programDirectory + std::string(companion::kRemover);
    if (platform::IsRegularFile(remover)) {
        Run(remover, "-d", "runas", platform::kShowNormal);
    }
    return Variant::Long(0);
}

// Downloads src into xpath on this thread: the resumable download first (any wait ends it),
// then one plain fetch. True when either got the file.
Variant CHostInfo::DownLoadFile(const CallArgs& args) {
    const std::string& url = args.Text(0);
    const std::string& path = args.Text(1);
    net::CHttpWin http;
    if (http.DownloadToFile(url, path, nullptr) == 0) {
        return Variant::Boolean(true);
    }
    return Variant::Boolean(net::PlainDownload(url, path));
}

}  // namespace zv::script
