#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "net/progress_sink.h"

namespace zv::update {

/// Progress codes of the update object (0 to 100 is a download percent).
inline constexpr float kProgressFinished = -1;    ///< nothing to install
inline constexpr float kProgressFailed = -2;      ///< the check or the download failed
inline constexpr float kProgressWaiting = -3;     ///< a new version waits for the user
inline constexpr float kProgressStarted = -5;     ///< installer downloaded and started
inline constexpr float kProgressDownloaded = -6;  ///< installer downloaded, not started

/// Status texts of the update object.
inline constexpr std::string_view kStatusQuerying = "正在查询新版本信息..";
inline constexpr std::string_view kStatusNoAnswer = "本次获取失败";
inline constexpr std::string_view kStatusUpToDate = "已经是最新版本，不需要升级";
inline constexpr std::string_view kStatusWaiting = "有新版本,等待客户指令";
inline constexpr std::string_view kStatusDownloading = " 升级文件下载中.";
inline constexpr std::string_view kStatusDownloaded = "下载升级文件成功";
inline constexpr std::string_view kStatusDownloadSyntax = "下载升级文件不成功";
inline constexpr std::string_view kStatusFailed = "升级失败";
inline constexpr std::string_view kStatusDownloadFailed = "下载升级失败";

/// The installer the update server offers is this program's Debian package; it is kept in
/// the data folder under this name.
inline constexpr std::string_view kInstallerFile = "setup.deb";
/// A reply the update server left as a file in the data folder.
inline constexpr std::string_view kReplyFile = "update.txt";

/// The values of the check URL's query.
struct CheckQuery {
    std::string server;     ///< the update server's address, without a trailing "/"
    bool is64 = false;      ///< a 64-bit system
    int osCode = 13;        ///< the system classification
    int edition = 1;        ///< nType
    std::string addresses;  ///< own addresses without masks
    std::string version;    ///< the version text the page passed
    std::string u;          ///< further host fields (empty on this system)
    std::string w;
    std::string machineId;  ///< the machine identifier
    std::string secondId;   ///< the second identifier, may be empty
    int64_t tick = 0;       ///< milliseconds, so that no cached answer is used
};

/// ".../update/u.php?sc=..&t=..&i=..&v=..&u=..&w=..&g=..&tick".
std::string BuildCheckUrl(const CheckQuery& query);

/// A URL the page gave: unchanged with a "?", else followed by "?t=1&v=..&u=..&w=..&_d=tick".
std::string BuildGivenCheckUrl(std::string_view url, const CheckQuery& query);

/// The update object: the state of the check and download the page polls. One per process;
/// its strings sit behind a small lock, its numbers are atomics.
class UpdateState : public net::ProgressSink {
public:
    std::atomic<int> state{0};       ///< -3: install as soon as the installer is downloaded
    std::atomic<float> progress{0};  ///< percent or a progress code
    std::atomic<bool> stop{false};   ///< ends a running check (the program is ending)

    std::string Version() const;
    void SetVersion(std::string version);
    std::string Url() const;
    void SetUrl(std::string url);
    std::string Status() const;
    void SetStatus(std::string status);

    /// The "-1" report: "-1" + status when progress is exactly -1, else "%.2f %% %s".
    std::string Report() const;

    /// Download progress: percent = received * 100 / total when the total is known.
    bool OnProgress(std::uint64_t done, std::uint64_t total, int statusCode,
                    std::string_view text) override;
    void OnStopBinding(int, std::string_view) override {}

    /// Longest time the download may go without data before it gives up.
    std::chrono::milliseconds stallLimit{120000};

private:
    mutable std::mutex mutex_;
    std::string version_;
    std::string url_;
    std::string status_;
    std::chrono::steady_clock::time_point lastData_ = std::chrono::steady_clock::now();
};

/// What a check needs from outside: the data folder, the fetch of the reply, the download of
/// the installer and the start of it.
struct CheckEnvironment {
    std::string dataDirectory;  ///< ends in "/"
    std::string welcomeLine;    ///< the status after a failed check request
    /// Fetches a URL into bytes; nullopt when the request failed.
    std::function<std::optional<std::string>(const std::string& url)> fetch;
    /// Downloads a URL into a file, reporting to the sink; 0 on success.
    std::function<int(const std::string& url, const std::string& path, net::ProgressSink& sink)>
        download;
    /// Hands the downloaded installer to the system's package installer.
    std::function<void(const std::string& path)> runInstaller;
};

/// Decodes a check reply (GB18030); nullopt when the bytes are not clean GB18030 text.
std::optional<std::string> DecodeReply(std::string_view bytes);

/// One check: asks the update server, and downloads (and perhaps starts) the installer.
void RunUpdateCheck(UpdateState& update, const CheckEnvironment& env);

/// The real environment: libcurl fetch and resumable download; installer handed to the
/// package installer through the program runner with elevation.
CheckEnvironment DefaultCheckEnvironment(std::string dataDirectory);

/// Runs the downloaded installer: the system's package installer, elevated, not waited for.
void StartInstaller(const std::string& path);

}  // namespace zv::update
