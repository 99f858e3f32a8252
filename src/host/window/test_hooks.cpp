/*
 * Swaps message boxes, program starts and gateway discovery for versions that write to files or
 * find nothing, and provides the scriptable object a test page uses to drive the bridge, all
 * chosen by environment variables. InstallTestHooks installs each replacement only when its
 * variable is non-empty, and CreateTestObject makes a TestHooks only for its ProgID while
 * ZV_TEST_HOOKS names a log file. TestHooks methods reach the running window through
 * MainWindow::Current and page functions through the apartment. CallLater starts threads kept in
 * gWorkers, which JoinTestWorkers must join before the process ends. Every log writer shares one
 * mutex, so lines from different threads never interleave within a line.
 */
#include "host/window/test_hooks.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/strings.h"
#include "host/window/main_window.h"
#include "host/window/window_class.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "platform/upnp_gateway.h"
#include "script/apartment.h"
#include "script/interface_table.h"
#include "script/net_layer_discovery.h"

namespace zv::host {
namespace {

using script::CallArgs;
using script::InterfaceTable;
using script::Variant;

// Compared ignoring case in CreateTestObject.
constexpr std::string_view kTestProgId = "zv2.TestHooks";

std::mutex gLogMutex;
std::mutex gWorkersMutex;
std::vector<std::thread> gWorkers;
// Raised in the constructor and lowered in the destructor, so a page can check through LiveObjects
// that objects it dropped were released.
std::atomic<int> gLiveObjects{0};

std::string Escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else {
            out += c;
        }
    }
    return out;
}

// A null path (variable unset) drops the line; otherwise the file is opened in append mode for
// each line while the shared mutex is held.
void AppendLine(const char* path, const std::string& line) {
    if (path == nullptr) {
        return;
    }
    std::lock_guard lock(gLogMutex);
    std::ofstream out(path, std::ios::app);
    out << line << '\n';
}

// Message boxes written to a file instead of shown.
class MessageLog final : public platform::MessageBoxService {
public:
    int Show(std::string_view text, std::string_view caption,
             platform::MessageButtons buttons) override {
        // One line per box: caption, a tab, the buttons value as a number, a tab, then the escaped
        // text.
        AppendLine(std::getenv("ZV_TEST_MESSAGE_LOG"),
                   std::string(caption) + "\t" + std::to_string(static_cast<int>(buttons)) + "\t" +
                       Escaped(text));
        const char* answer = std::getenv("ZV_TEST_MESSAGE_ANSWER");
        // An unset or unknown answer gives OK, and the answer ignores which buttons were asked
        // for, e.g. "yes" returns kIdYes even for an OK-only box.
        const std::string a = answer != nullptr ? answer : "ok";
        if (a == "cancel") {
            return platform::kIdCancel;
        }
        if (a == "yes") {
            return platform::kIdYes;
        }
        if (a == "no") {
            return platform::kIdNo;
        }
        return platform::kIdOk;
    }
};

// The object a test page drives the bridge with.
class TestHooks final : public script::ScriptObject<TestHooks> {
public:
    TestHooks() { ++gLiveObjects; }
    ~TestHooks() override { --gLiveObjects; }

    // Built once on first use; both Value entries share id 4, one as the getter and one as the
    // setter.
    static const InterfaceTable<TestHooks>& Table() {
        using namespace script::table;
        using R = script::ResultType;
        static const InterfaceTable<TestHooks> kTable(
            "ITestHooks", {
                              {1, "Log", kMethod, {Bstr("text")}, R::None, &TestHooks::Log},
                              {2,
                               "Describe",
                               kMethod,
                               {OptVar("a"), OptVar("b"), OptVar("c"), OptVar("d")},
                               R::Bstr,
                               &TestHooks::Describe},
                              {3, "Echo", kMethod, {Var("v")}, R::Variant, &TestHooks::Echo},
                              {4, "Value", kGet, {}, R::Variant, &TestHooks::GetValue},
                              {4, "Value", kPut, {Var("v")}, R::None, &TestHooks::PutValue},
                              {5,
                               "CallLater",
                               kMethod,
                               {Disp("fn"), OptVar("arg")},
                               R::None,
                               &TestHooks::CallLater},
                              {6,
                               "CallNow",
                               kMethod,
                               {Disp("fn"), OptVar("arg")},
                               R::Variant,
                               &TestHooks::CallNow},
                              {7,
                               "CallNamed",
                               kMethod,
                               {Bstr("name"), OptVar("arg")},
                               R::Variant,
                               &TestHooks::CallNamed},
                              {8, "RunText", kMethod, {Bstr("text")}, R::Bool, &TestHooks::RunText},
                              {9, "Self", kGet, {}, R::Dispatch, &TestHooks::GetSelf},
                              {10, "NewChild", kMethod, {}, R::Dispatch, &TestHooks::NewChild},
                              {11, "LiveObjects", kGet, {}, R::Long, &TestHooks::GetLiveObjects},
                              {12, "HandleCount", kGet, {}, R::Long, &TestHooks::GetHandleCount},
                              {13,
                               "PostCommand",
                               kMethod,
                               {Long("n"), OptVar("wParam")},
                               R::None,
                               &TestHooks::PostCommand},
                              {14, "WindowState", kGet, {}, R::Bstr, &TestHooks::GetWindowState},
                              {15, "Quit", kMethod, {OptVar("code")}, R::None, &TestHooks::Quit},
                              {16, "Item", kGet, {Long("index")}, R::Long, &TestHooks::GetItem},
                              {17, "Title", kGet, {}, R::Bstr, &TestHooks::GetTitle},
                              {18, "WmClass", kGet, {}, R::Bstr, &TestHooks::GetWmClass},
                              {19, "Noop", kMethod, {}, R::Long, &TestHooks::Noop},
                              {20,
                               "CallMany",
                               kMethod,
                               {Disp("fn"), Long("count")},
                               R::Bstr,
                               &TestHooks::CallMany},
                          });
        return kTable;
    }

private:
    static const char* LogPath() { return std::getenv("ZV_TEST_HOOKS"); }

    Variant Log(const CallArgs& a) {
        AppendLine(LogPath(), a.Text(0));
        return {};
    }
    // Returns the variant type code of each argument received, comma separated, in argument order.
    Variant Describe(const CallArgs& a) {
        std::string types;
        for (size_t i = 0; i < a.size(); ++i) {
            types += (i > 0 ? "," : "") + std::to_string(a[i].type());
        }
        return Variant::String(types);
    }
    Variant Echo(const CallArgs& a) { return a[0]; }
    Variant GetValue(const CallArgs&) { return value_; }
    Variant PutValue(const CallArgs& a) {
        value_ = a[0];
        return {};
    }
    // Calls the function from a worker thread, through the apartment, and logs its result.
    Variant CallLater(const CallArgs& a) {
        // fn and arg are copied into the lambda so they stay alive after this call returns.
        const script::DispatchPtr& fn = a.Object(0);
        const Variant& arg = a[1];
        std::lock_guard lock(gWorkersMutex);
        // The thread is stored rather than detached so JoinTestWorkers can wait for it; the call
        // made from the worker goes through the apartment's cross-thread path.
        gWorkers.emplace_back([fn, arg] {
            script::InvokeResult r = script::Apartment::CallFunction(fn, {arg});
            AppendLine(LogPath(),
                       "later " + (r.ok() ? r.value().Describe() : "error " + r.error().message));
        });
        return {};
    }
    Variant CallNow(const CallArgs& a) {
        script::InvokeResult r = script::Apartment::CallFunction(a.Object(0), {a[1]});
        // A failed call is returned as the string "error " plus the message rather than as a
        // failure.
        return r.ok() ? r.value() : Variant::String("error " + r.error().message);
    }
    Variant CallNamed(const CallArgs& a) {
        MainWindow* window = MainWindow::Current();
        std::vector<Variant> args;
        // An omitted argument calls the page function with no arguments at all rather than with
        // one missing value.
        if (!a.IsMissing(1)) {
            args.push_back(a[1]);
        }
        // "<missing>" is returned both without a window and when the bridge returns no value.
        auto r = window != nullptr ? window->bridge().CallFunction(a.Text(0), args) : std::nullopt;
        return r ? *r : Variant::String("<missing>");
    }
    Variant RunText(const CallArgs& a) {
        MainWindow* window = MainWindow::Current();
        // False when no window is running.
        return Variant::Boolean(window != nullptr && window->bridge().RunScript(a.Text(0)));
    }
    // Hands back this same object, so the page can compare identities across the bridge.
    Variant GetSelf(const CallArgs&) { return Variant::Object(shared_from_this()); }
    // Each child counts in gLiveObjects until the page releases it.
    Variant NewChild(const CallArgs&) { return Variant::Object(std::make_shared<TestHooks>()); }
    Variant GetLiveObjects(const CallArgs&) { return Variant::Long(gLiveObjects.load()); }
    Variant GetHandleCount(const CallArgs&) {
        MainWindow* window = MainWindow::Current();
        // -1 means no window is running.
        return Variant::Long(
            window != nullptr ? static_cast<int32_t>(window->bridge().NativeHandleCount()) : -1);
    }
    Variant PostCommand(const CallArgs& a) {
        if (MainWindow* window = MainWindow::Current()) {
            // wParam becomes 0 when it is omitted or cannot be converted to a long.
            window->PostCommand(a.Long(0), a.IsMissing(1) ? 0 : a[1].ToLong().value_or(0));
        }
        return {};
    }
    Variant GetWindowState(const CallArgs&) {
        MainWindow* window = MainWindow::Current();
        if (window == nullptr) {
            return Variant::String("none");
        }
        const script::AppState& s = window->appState();
        // Reports GTK's visibility next to the app state's hidden flag, e.g. "visible=1 hidden=0",
        // so a test can check that the two agree.
        return Variant::String(std::string("visible=") +
                               (gtk_widget_get_visible(window->widget()) ? "1" : "0") +
                               " hidden=" + (s.hidden ? "1" : "0"));
    }
    Variant Quit(const CallArgs& a) {
        if (MainWindow* window = MainWindow::Current()) {
            // The exit code defaults to 0 when omitted or not convertible.
            window->Quit(a.IsMissing(0) ? 0 : a[0].ToLong().value_or(0));
        }
        return {};
    }
    // Indexed property: Item(21) gives 42.
    Variant GetItem(const CallArgs& a) { return Variant::Long(a.Long(0) * 2); }
    Variant GetTitle(const CallArgs&) {
        MainWindow* window = MainWindow::Current();
        const char* title =
            window != nullptr ? gtk_window_get_title(GTK_WINDOW(window->widget())) : nullptr;
        return Variant::String(title != nullptr ? title : "");
    }
    Variant GetWmClass(const CallArgs&) {
        MainWindow* window = MainWindow::Current();
        return Variant::String(window != nullptr ? WindowClassOf(window->widget()) : "");
    }
    Variant Noop(const CallArgs&) { return Variant::Long(1); }
    // Calls a page function `count` times from here and reports the median per call (ns).
    Variant CallMany(const CallArgs& a) {
        std::vector<int64_t> times;
        // Calls are made from the current thread, and every call's result is ignored; only its
        // duration is recorded.
        const int count = a.Long(1);
        times.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            script::Apartment::CallFunction(a.Object(0), {Variant::Long(i)});
            const auto t1 = std::chrono::steady_clock::now();
            times.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(t1 - t0).count());
        }
        std::sort(times.begin(), times.end());
        // After sorting, the element at size/2 is taken: for times {10,20,30,40} that is 30, the
        // upper middle; a count of 0 gives "0".
        return Variant::String(times.empty() ? "0" : std::to_string(times[times.size() / 2]));
    }

    // Empty until the first Value put, then held for later gets.
    Variant value_;
};

// Program starts written to a file instead of performed.
class RunLog final : public platform::ProgramRunner {
public:
    platform::RunResult Run(const platform::RunRequest& request) override {
        // Logs file, parameters and verb separated by tabs, then always reports success with code
        // 0 without starting anything.
        AppendLine(std::getenv("ZV_TEST_RUN_LOG"),
                   request.file + "\t" + request.parameters + "\t" + request.verb);
        return {true, 0};
    }
};

// Finds no device: what a test run of the program gets, so that it never searches the real LAN.
class NoGateway : public platform::UpnpGateway {
public:
    // Discovery and gateway selection always fail, and port mappings are ignored.
    bool Discover(int) override { return false; }
    bool SelectGateway() override { return false; }
    void AddPortMapping(const platform::PortMappingRequest&) override {}
};

class NoGatewayFactory : public platform::UpnpGatewayFactory {
public:
    std::unique_ptr<platform::UpnpGateway> Make() override { return std::make_unique<NoGateway>(); }
};

// Unset and empty are treated alike.
bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

}  // namespace

void InstallTestHooks() {
    // Static, so the addresses given to Install stay valid for the rest of the process.
    static MessageLog log;
    if (IsSet("ZV_TEST_MESSAGE_LOG")) {
        platform::ServiceSeam<platform::MessageBoxService>::Install(&log);
    }
    static NoGatewayFactory noGateway;
    // With ZV_TEST_HOOKS set, gateway discovery always finds nothing, and the discovery settings
    // are cleared unless ZV_TEST_DISCOVERY is also set.
    if (IsSet("ZV_TEST_HOOKS")) {
        platform::ServiceSeam<platform::UpnpGatewayFactory>::Install(&noGateway);
        if (!IsSet("ZV_TEST_DISCOVERY")) {
            script::SetDiscoverySettings(std::nullopt);
        }
    }
    static RunLog runLog;
    if (IsSet("ZV_TEST_RUN_LOG")) {
        platform::ServiceSeam<platform::ProgramRunner>::Install(&runLog);
    }
}

script::DispatchPtr CreateTestObject(std::string_view progId) {
    const char* path = std::getenv("ZV_TEST_HOOKS");
    // An unset or empty log path, or any other ProgID, returns null and creates nothing.
    if (path == nullptr || *path == '\0' || !base::EqualsIgnoreCase(progId, kTestProgId)) {
        return nullptr;
    }
    return std::make_shared<TestHooks>();
}

// The list is swapped out under the lock and joined outside it, so a worker whose page call runs
// CallLater can still take the mutex; threads added after the swap are left for a later call.
void JoinTestWorkers() {
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(gWorkersMutex);
        workers.swap(gWorkers);
    }
    for (std::thread& t : workers) {
        t.join();
    }
}

}  // namespace zv::host
