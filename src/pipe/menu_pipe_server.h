#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "pipe/pipe_header.h"
#include "pipe/pipe_server.h"

namespace zv::pipe {

/// The menu description and configuration record the menu pipe hands out. The page replaces
/// them on its thread while the server reads them on its own, so every access takes the lock.
class MenuState {
public:
    /// The menu text (UTF-8), a copy.
    std::string MenuXml() const;
    /// Replaces the menu text with a copy.
    void SetMenuXml(std::string menuXml);
    /// The configuration record, a copy.
    MenuConfig Config() const;
    /// Replaces the configuration record.
    void SetConfig(const MenuConfig& config);

private:
    mutable std::mutex mutex_;
    std::string menuXml_;
    MenuConfig config_;
};

/// The bytes of one menu answer: u32 L (GB18030 length of the text including its NUL; 1 for an
/// empty text), the GB18030 text with its NUL, u32 20, then the 20-byte record.
std::string EncodeMenuAnswer(const std::string& menuXmlUtf8, const MenuConfig& config);

/// The menu pipe server: answers every client with the current menu (a snapshot taken per
/// answer) and reads nothing from it.
class MenuPipeServer {
public:
    /// A server on the pipe's short name answering from `state`; nothing runs before Start.
    MenuPipeServer(std::string pipeName, std::shared_ptr<const MenuState> state);

    /// Starts the server thread; false when it runs already.
    bool Start() { return server_.Start(); }
    /// Stops and joins the server thread (nothing when it does not run).
    bool Stop() { return server_.Stop(); }
    /// True while the server thread runs.
    bool IsRunning() const { return server_.IsRunning(); }

private:
    PipeServer server_;
};

}  // namespace zv::pipe
