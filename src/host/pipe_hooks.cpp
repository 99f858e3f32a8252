#include "host/pipe_hooks.h"

#include <glib.h>

#include <functional>
#include <memory>

#include "base/encoding.h"
#include "pipe/pipe_header.h"

namespace zv::host {
namespace {

// Runs `action` on the main thread with the window, if there still is one. The server thread
// never holds the window itself, so nothing it posts can reach a window that is gone.
void OnWindowThread(std::function<void(MainWindow&)> action) {
    using Action = std::function<void(MainWindow&)>;
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            if (MainWindow* window = MainWindow::Current()) {
                (*static_cast<Action*>(data))(*window);
            }
            return G_SOURCE_REMOVE;
        },
        std::make_unique<Action>(std::move(action)).release(),  // owned by the idle source
        [](gpointer data) { std::unique_ptr<Action> owned(static_cast<Action*>(data)); });
}

SendPipeEvents WindowEvents() {
    SendPipeEvents events;
    events.bringToFront = [] { OnWindowThread([](MainWindow& w) { w.BringToFront(); }); };
    events.hide = [] { OnWindowThread([](MainWindow& w) { w.Hide(); }); };
    events.textsArrived = [] {
        OnWindowThread([](MainWindow& w) { w.PostCommand(kCommandPipeTexts); });
    };
    return events;
}

}  // namespace

WindowSendPipe::WindowSendPipe(std::string pipeName)
    : texts_(std::make_shared<PendingPipeTexts>()),
      server_(std::move(pipeName), texts_, WindowEvents()) {}

void WindowSendPipe::Install(MainWindowHooks& hooks) {
    hooks.onPageVerified = [this](MainWindow& window) {
        server_.Start();
        // Texts kept before the page could take them go to it now.
        window.PostCommand(kCommandPipeTexts);
    };
    hooks.onPendingPipeTexts = [this](MainWindow& window) {
        HandPendingTexts(*texts_, PipeTextSink{[&window] { window.BringToFront(); },
                                               [&window](const std::string& script) {
                                                   window.bridge().RunScript(script);
                                               }});
    };
    hooks.onDestroy = [this](MainWindow&) { server_.Stop(); };
}

void WindowSendPipe::KeepForPage(const std::string& textUtf8) {
    std::string bytes = base::Utf8ToGb18030(textUtf8);
    const auto length = static_cast<uint32_t>(bytes.size());
    texts_->Append(PendingPipeText{pipe::kCommandSendFiles, 0, length, std::move(bytes), 0});
}

}  // namespace zv::host
