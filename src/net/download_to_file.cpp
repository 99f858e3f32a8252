// The resumable download: one loop of passes, each a GET that may resume, redirect, wait or
// finish, driven and cancelled through the progress sink.
#include <algorithm>
#include <fstream>
#include <vector>

#include "base/decimal.h"
#include "base/strings.h"
#include "net/content_range.h"
#include "net/http_connect.h"

namespace zv::net {
namespace {

constexpr std::uint64_t kResumeOverlap = 1024;
constexpr std::chrono::milliseconds kWaitStep{300};
constexpr std::chrono::milliseconds kDownloadReadTimeout{10000};
// Redirects followed in a row before a pass counts as a failed answer (and waits).
constexpr int kMaxRedirectsInRow = 10;

// The digits at the front of a trimmed length header; 0 when there are none.
std::uint64_t ParseLength(std::string_view text) {
    const auto number = base::ReadDecimal(base::Trim(text), {.min = 0});
    return number ? static_cast<std::uint64_t>(number->value) : 0;
}

// Puts a setting back when the download ends, however it ends.
template <typename T>
class Restore {
public:
    explicit Restore(T& slot) : slot_(slot), saved_(slot) {}
    ~Restore() { slot_ = saved_; }
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;

private:
    T& slot_;
    T saved_;
};

// The URL a Location header leads to, relative forms resolved against the current URL.
std::string ResolveLocation(const std::string& current, const std::string& location) {
    if (location.find("://") != std::string::npos) {
        return location;
    }
    const HttpUrl base = ParseHttpUrl(current);
    const std::string origin = base.scheme + "://" + base.host + ":" + std::to_string(base.port);
    if (location.front() == '/') {
        return origin + location;
    }
    const std::string path = base.path.substr(0, base.path.find('?'));
    return origin + path.substr(0, path.rfind('/') + 1) + location;
}

}  // namespace

int CHttpConnect::DownloadToFile(std::string_view startUrl, const std::string& localPath,
                                 ProgressSink* sink) {
    const auto stop = [sink](std::string_view message) {
        if (sink != nullptr) {
            sink->OnStopBinding(1, message);
        }
        return 1;
    };
    std::ofstream file(localPath, std::ios::binary | std::ios::trunc);
    if (!file) {
        return stop(kMsgCannotWrite);
    }
    Restore<std::chrono::milliseconds> keepTimeout(readTimeout);
    Restore<bool> keepPost(post);
    Restore<bool> keepRedirect(autoRedirect);
    autoRedirect = false;  // a redirect starts a new pass with the new URL
    readTimeout = kDownloadReadTimeout;
    post = false;
    Remove("Range");  // a range left from an earlier download would misplace the data

    std::string url(startUrl);
    std::uint64_t received = 0;  // resume point (resumable servers only)
    std::uint64_t total = 0;     // 0 while unknown
    std::uint64_t extent = 0;    // bytes the file holds from its start
    bool resumable = false;
    int waitSeconds = 0;
    int redirects = 0;
    std::vector<char> block(kFileBlockBytes);
    for (;;) {
        responseHeaders_.Clear();
        if (waitSeconds > 0) {
            if (sink == nullptr) {
                return 1;
            }
            const int steps = waitSeconds * 10 / 3;
            for (int i = 0; i < steps; ++i) {
                if (!sink->OnProgress(0, 0, 0, {})) {
                    return 1;
                }
                sleeper(kWaitStep);
            }
            waitSeconds = 0;
        }
        if (received > kResumeOverlap && resumable) {
            SetRange(received - kResumeOverlap);
        }
        if (!Request(url)) {
            waitSeconds = 20;
            continue;
        }
        const int status = StatusCode();
        if (status == 302) {
            const HttpItem* location = responseHeaders_.FindNoCase("Location");
            if (location != nullptr && !location->value.empty() &&
                ++redirects <= kMaxRedirectsInRow) {
                url = ResolveLocation(url, location->value);
                CloseHandles();
                continue;
            }
        }
        redirects = 0;
        if (status != 200 && status != 206) {
            CloseHandles();
            waitSeconds = 15;
            continue;
        }
        std::uint64_t start = 0;
        if (const HttpItem* rangeHeader = responseHeaders_.FindNoCase("Content-Range")) {
            const auto range = ParseContentRange(rangeHeader->value);
            // A range that would leave a hole in the file, or lies outside it, cannot be placed.
            if (!range || range->first > extent) {
                CloseHandles();
                return stop(kMsgSeekFailed);
            }
            start = range->first;
            if (range->total != 0) {
                total = range->total;
            }
        } else {
            const HttpItem* busy = responseHeaders_.FindNoCase("ZV");
            if (busy != nullptr && busy->value == "191") {
                CloseHandles();
                waitSeconds = 20;
                continue;
            }
            if (total == 0) {
                if (const HttpItem* length = responseHeaders_.FindNoCase("Content-Length")) {
                    total = ParseLength(length->value);
                }
            }
        }
        if (const HttpItem* ranges = responseHeaders_.FindNoCase("Accept-Ranges")) {
            resumable = resumable || ranges->value == "bytes";
        }
        file.seekp(static_cast<std::streamoff>(start));
        if (!file) {
            CloseHandles();
            return stop(kMsgSeekFailed);
        }
        if (start == 0 && sink != nullptr && !sink->OnProgress(0, total, 4, {})) {
            CloseHandles();
            return 1;
        }
        std::uint64_t done = start;
        for (;;) {
            if (total != 0 && done >= total) {
                break;
            }
            size_t want = block.size();
            if (total != 0) {
                want = static_cast<size_t>(std::min<std::uint64_t>(want, total - done));
            }
            const size_t got = ReadBlock(block.data(), want);
            if (got == 0) {
                break;
            }
            file.write(block.data(), static_cast<std::streamsize>(got));
            if (!file) {
                CloseHandles();
                return stop(kMsgCannotWrite);
            }
            done += got;
            extent = std::max(extent, done);
            if (sink != nullptr && !sink->OnProgress(done, total, 5, {})) {
                CloseHandles();
                return stop(kMsgCancelled);
            }
            if (resumable) {
                received = done;
            }
        }
        const bool complete = total != 0 && done >= total;
        const ReadEnd end = complete ? ReadEnd::Clean : LastReadEnd();
        CloseHandles();
        // Without a known total, a body that ended cleanly is the whole file.
        if (complete || (total == 0 && end == ReadEnd::Clean)) {
            file.close();
            if (!file) {
                return stop(kMsgCannotWrite);
            }
            if (sink != nullptr) {
                sink->OnProgress(done, total, 5, {});
            }
            return 0;
        }
        if (end == ReadEnd::Error || total == 0) {
            waitSeconds = 10;  // a read error
            continue;
        }
        file.flush();
        if (resumable) {
            waitSeconds = 15;
            continue;
        }
        return stop(kMsgDataCut);
    }
}

}  // namespace zv::net
