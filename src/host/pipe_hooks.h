#pragma once

// zv's send pipe wired to the main window: the server starts once the page is verified, texts
// reach the page through command 6630, and the server stops as the window goes away.

#include <memory>
#include <string>

#include "host/pending_pipe_texts.h"
#include "host/send_pipe_server.h"
#include "host/window/main_window.h"

namespace zv::host {

/// The main window's send pipe: the pending texts and the server thread. Outlives the window.
class WindowSendPipe {
public:
    /// The send pipe with the given short name (the settings' pipeSend).
    explicit WindowSendPipe(std::string pipeName);

    /// Sets the window hooks onPageVerified, onPendingPipeTexts and onDestroy.
    void Install(MainWindowHooks& hooks);

    /// Keeps handed-over paths of this program's own command line (UTF-8) as if they had come
    /// on the pipe: the page gets them once it is verified.
    void KeepForPage(const std::string& textUtf8);

private:
    std::shared_ptr<PendingPipeTexts> texts_;
    SendPipeServer server_;
};

}  // namespace zv::host
