// INetLayer's transfers through the office server: UpLoadToWeb and DownFromWeb. Each starts a
// worker and hands the page the record's view at once.
#include <algorithm>
#include <array>

#include "base/strings.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "script/companion_programs.h"
#include "script/connection.h"
#include "script/net_layer.h"
#include "script/page_paths.h"
#include "transfer/web_download.h"
#include "transfer/web_upload.h"
#include "transfer/worker_set.h"

namespace zv::script {
namespace {

constexpr size_t kFingerprintChars = 36;

// Downloads that "open" may hand to the desktop: anything but programs and scripts, which
// would run instead of being shown.
bool IsOpenableExtension(std::string_view url) {
    static constexpr std::array<std::string_view, 16> kRefused = {
        "EXE", "COM", "BAT", "CMD", "SCR", "PIF",     "MSI",      "VBS",
        "JS",  "JAR", "SH",  "RUN", "BIN", "DESKTOP", "APPIMAGE", "DEB"};
    std::string_view path = url.substr(0, url.find_first_of("?#"));
    const size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot + 1 == name.size()) {
        return false;
    }
    const std::string ext = base::ToUpperAscii(name.substr(dot + 1));
    return std::find(kRefused.begin(), kRefused.end(), ext) == kRefused.end();
}

// The viewer's switches for a negative fun: read-only unless bit 3, no printing unless bit 4.
std::string ViewerParameters(int32_t fun, const std::string& path) {
    const int32_t bits = -fun & 31;
    std::string parameters = "-QRBnoopen";
    if ((bits & 8) == 0) {
        parameters += " -QRBreadonly";
    }
    if ((bits & 16) == 0) {
        parameters += " -QRBnoprint";
    }
    return parameters + " -QRBtitle \"pdf view\" \"" + path + "\"";
}

}  // namespace

// Starts a chunked upload of filename to url; the record's view, or false.
Variant CNetLayer::UpLoadToWeb(const CallArgs& args) {
    const std::string& path = args.Text(1);
    const platform::FileKind kind = platform::GetFileKind(path);
    if (kind == platform::FileKind::Missing || kind == platform::FileKind::Device) {
        return Variant::Boolean(false);  // a folder is taken, and fails when it is opened
    }
    transfer::WebUploadJob job;
    job.url = args.Text(0);
    job.path = path;
    job.formData = args.Text(2);
    std::optional<int32_t> span;
    if (args[4].type() == VT_I4) {
        span = static_cast<int32_t>(args[4].IntegerValue());
    }
    job.chunkBytes = transfer::UploadChunkBytes(span);
    job.record = transfer::CreateWebRecord(path, transfer::kRecordSend);
    Variant view = Variant::Object(std::make_shared<CConnection>(job.record));
    auto record = job.record;
    const bool started = transfer::WorkerSet::Transfers().Start(
        [job = std::move(job)] { transfer::RunWebUpload(job); },
        [record] { record->jobStop.store(true); });
    return started ? view : Variant::Boolean(false);
}

// Starts a download of url to SavePath ("\..." below the save folder); fun says what happens
// with the file afterwards. The record's view, or false.
Variant CNetLayer::DownFromWeb(const CallArgs& args) {
    if (args.IsMissing(2)) {
        return Variant::Boolean(false);
    }
    const int32_t fun = args[2].ToLong().value_or(0);
    const std::string& url = args.Text(0);
    const std::string viewer = options_.programDirectory + std::string(companion::kPdfViewer);
    if (fun == 3 && !IsOpenableExtension(url)) {
        return Variant::Boolean(false);
    }
    if (fun == 2 && !platform::IsRegularFile(viewer)) {
        return Variant::Boolean(false);
    }
    const std::string& given = args.Text(1);
    std::string target;
    if (!given.empty() && given.front() == '\\') {
        target = options_.saveDirectory + ExpandPagePath(options_, given.substr(1));
    } else {
        target = ExpandPagePath(options_, given);
    }
    transfer::WebDownloadJob job;
    job.url = url;
    job.target = target;
    job.record = transfer::CreateWebRecord(target, transfer::kRecordDownload);
    if (args[3].IsText()) {
        const std::string fingerprint = transfer::CutText(args[3].TextValue(), kFingerprintChars);
        job.record->EditTexts([&](transfer::RecordTexts& t) { t.fingerprint = fingerprint; });
    }
    if (fun == 3) {
        job.onSuccess = [](const std::string& path) {
            platform::RunProgram({.file = path, .verb = "open"});
        };
    } else if (fun < 0) {
        job.onSuccess = [viewer, fun](const std::string& path) {
            platform::RunProgram({.file = viewer, .parameters = ViewerParameters(fun, path)});
        };
    }
    Variant view = Variant::Object(std::make_shared<CConnection>(job.record));
    auto record = job.record;
    const bool started = transfer::WorkerSet::Transfers().Start(
        [job = std::move(job)] { transfer::RunWebDownload(job); },
        [record] { record->progress.cancelled.store(true); });
    return started ? view : Variant::Boolean(false);
}

}  // namespace zv::script
