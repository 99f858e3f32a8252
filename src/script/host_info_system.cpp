// IHostInfo: shutting down, sounds, the print header and footer, the file-box server and saving
// web pages as MHTML.
#include <glib.h>

#include <atomic>
#include <chrono>
#include <system_error>
#include <thread>

#include "base/debug_output.h"
#include "base/encoding.h"
#include "base/strings.h"
#include "platform/file_system.h"
#include "platform/page_saver.h"
#include "platform/power.h"
#include "platform/process.h"
#include "platform/process_list.h"
#include "platform/registry.h"
#include "platform/sound.h"
#include "script/apartment.h"
#include "script/host_info.h"
#include "script/page_paths.h"

namespace zv::script {
namespace {

// Where the print header and footer live (the page's printing reads them there).
constexpr const char* kPageSetupKey = "Software\\Microsoft\\Internet Explorer\\PageSetup";
// The companion file-box server below the program folder, and its installer.
constexpr const char* kBoxFolder = "boxsrv/";
constexpr const char* kBoxInstaller = "boxsrv/boxsetup";

// The page title of an MHTML text: after "<title", from the first ">" up to "</title>".
std::string TitleOf(const std::string& mhtml) {
    const size_t tag = mhtml.find("<title");
    if (tag == std::string::npos) {
        return {};
    }
    const size_t start = mhtml.find('>', tag);
    const size_t end = mhtml.find("</title>", tag);
    if (start == std::string::npos || end == std::string::npos || end < start) {
        return {};
    }
    return mhtml.substr(start + 1, end - start - 1);
}

// The MHTML text of the page written to target; the text, empty when nothing was saved.
std::string SavePage(const std::string& url, const std::string& target) {
    const std::optional<std::string> mhtml = platform::PageSaver().SaveAsMhtml(url);
    if (!mhtml || mhtml->empty()) {
        return {};
    }
    // The text is written as the engine gave it: MHTML is a byte stream with its own encodings.
    if (!platform::WriteFileAtomically(target, *mhtml)) {
        return {};
    }
    return *mhtml;
}

}  // namespace

CHostInfo::~CHostInfo() {
    // A saving thread may be waiting for the main thread to run the page's callback: keep
    // serving the main context until it has finished.
    for (const std::unique_ptr<PageSaveTask>& task : pageSaves_) {
        while (!task->done) {
            if (!Apartment::IsMainThread() ||
                g_main_context_iteration(g_main_context_default(), FALSE) == FALSE) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        task->thread.join();
    }
}

// Logs off, reboots or powers off through the login manager: p (VT_I4) gives the shutdown
// flags, else 12 (power off, forced).
Variant CHostInfo::PowerOffWindows(const CallArgs& args) {
    const int flags = args[0].type() == VT_I4 ? static_cast<int>(args[0].IntegerValue()) : 12;
    if (!platform::Power().Shutdown(flags)) {
        base::DebugOutput("ExitWindowsEx");
    }
    return {};
}

// Stops the sound playing and plays the file (page path expanded) in the background.
Variant CHostInfo::PlaySnd(const CallArgs& args) {
    platform::Sounds().Stop();
    platform::Sounds().Play(ExpandPagePath(options_, args.Text(0)));
    return {};
}

// Stores the print header (_f) and footer (v2) the page's printing uses; true when stored.
Variant CHostInfo::SetIEPrint(const CallArgs& args) {
    using platform::RegistryRoot;
    const bool header = platform::registry::SetValue(RegistryRoot::CurrentUser, kPageSetupKey,
                                                     "header", args.Text(0));
    const bool footer =
        !args[1].IsText() || platform::registry::SetValue(RegistryRoot::CurrentUser, kPageSetupKey,
                                                          "footer", args[1].TextValue());
    return Variant::Boolean(header && footer);
}

// The companion file-box server: true when its folder is below the program folder. "start",
// "stop", "reg" and "unreg" run its installer with that word, "panel" without one; "isstart"
// answers whether its database and web server run.
Variant CHostInfo::DiraZurServerPanel(const CallArgs& args) {
    const std::string folder = options_.programDirectory + kBoxFolder;
    bool result = platform::GetFileKind(folder) == platform::FileKind::Directory;
    if (!args[0].IsText()) {
        return Variant::Boolean(result);
    }
    const std::string& to = args[0].TextValue();
    const std::string installer = options_.programDirectory + kBoxInstaller;
    if (to == "start" || to == "stop" || to == "reg" || to == "unreg" || to == "panel") {
        if (platform::IsRegularFile(installer)) {
            platform::RunRequest request;
            request.file = installer;
            request.parameters = to == "panel" ? "" : to;
            request.showCommand = platform::kShowNormal;
            platform::RunProgram(request);
        }
    } else if (to == "isstart") {
        result = (platform::IsProcessRunning("mysqld") || platform::IsProcessRunning("mariadbd")) &&
                 (platform::IsProcessRunning("httpd") || platform::IsProcessRunning("apache2"));
    }
    return Variant::Boolean(result);
}

// Saves the page at _url as MHTML. With a function object v3: in the background (true when
// started); the target is v2 when it is a text of 3 or more characters, else a new temporary
// path; the function is then called with (_url, path, title), or (_url, false) when nothing was
// saved. Otherwise at once into v2 (a non-empty text) or a new temporary path: the MHTML text
// when v2 named the file, else the path written ("" when nothing was saved).
Variant CHostInfo::SaveURL2Mth(const CallArgs& args) {
    const std::string& url = args.Text(0);
    if (args[2].type() == VT_DISPATCH && args[2].ObjectValue()) {
        const std::string target = args[1].IsText() && base::Utf8Length(args[1].TextValue()) >= 3
                                       ? args[1].TextValue()
                                       : GetTempFilePath(CallArgs({})).TextValue();
        auto task = std::make_unique<PageSaveTask>();
        PageSaveTask* raw = task.get();
        DispatchPtr callback = args[2].ObjectValue();
        try {
            task->thread = std::thread([url, target, callback, raw] {
                const std::string mhtml = SavePage(url, target);
                if (mhtml.empty()) {
                    Apartment::CallFunction(callback,
                                            {Variant::String(url), Variant::Boolean(false)});
                } else {
                    Apartment::CallFunction(callback,
                                            {Variant::String(url), Variant::String(target),
                                             Variant::String(TitleOf(mhtml))});
                }
                raw->done = true;
            });
        } catch (const std::system_error&) {
            return Variant::Boolean(false);
        }
        pageSaves_.push_back(std::move(task));
        return Variant::Boolean(true);
    }
    const bool named = args[1].IsText() && !args[1].TextValue().empty();
    const std::string target =
        named ? args[1].TextValue() : GetTempFilePath(CallArgs({})).TextValue();
    const std::string mhtml = SavePage(url, target);
    if (mhtml.empty()) {
        return Variant::String("");
    }
    return Variant::String(named ? mhtml : target);
}

}  // namespace zv::script
