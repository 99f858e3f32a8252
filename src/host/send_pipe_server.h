#pragma once

// The send pipe server: later starts of zv and the file-manager extension write one message
// each (a 20-byte head and a GB18030 text). A text becomes a pending pipe text for the page; a
// body-less message (or one marked as a control) is a window command.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "host/pending_pipe_texts.h"
#include "pipe/pipe_server.h"
#include "pipe/y_pipe.h"

namespace zv::host {

/// The largest body the server accepts: far above any file selection; a head announcing more is
/// refused before anything is allocated.
inline constexpr uint32_t kMaxPipeBody = 16u * 1024 * 1024;

/// What the server reports, on its own thread (the receiver moves the work to the window's
/// thread).
struct SendPipeEvents {
    std::function<void()> bringToFront;  ///< window command 1
    std::function<void()> hide;          ///< window command 2
    std::function<void()> textsArrived;  ///< a text was appended: post command 6630
};

/// Serves one connected client: reads the head in full (a stream may deliver it in pieces) and
/// the body, then either reports a window command or appends the text and reports it. A head
/// that cannot be read, or one announcing a body beyond kMaxPipeBody, ends the connection
/// silently; a short body is passed on as read.
void ServeSendPipeClient(pipe::YPipe& client, PendingPipeTexts& texts,
                         const SendPipeEvents& events);

/// The send pipe server thread of the main window.
class SendPipeServer {
public:
    /// A server on the pipe's short name appending to `texts`; nothing runs before Start.
    SendPipeServer(std::string pipeName, std::shared_ptr<PendingPipeTexts> texts,
                   SendPipeEvents events);

    /// Starts the server thread; false when it runs already.
    bool Start() { return server_.Start(); }
    /// Stops and joins the server thread (nothing when it does not run).
    bool Stop() { return server_.Stop(); }
    /// True while the server thread runs.
    bool IsRunning() const { return server_.IsRunning(); }

private:
    pipe::PipeServer server_;
};

}  // namespace zv::host
