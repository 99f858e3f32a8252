#pragma once

#include <cstddef>

namespace zv::transfer {

template <class Conn>
class YServerListen;

/// A request handler of the receive server. The server offers each request to its handlers in
/// the order they were added; the first that can handle it serves it.
template <class Conn>
class IServerHandle {
public:
    virtual ~IServerHandle() = default;
    /// Called when the handler is added to server; false refuses the attachment.
    virtual bool OnAttach(YServerListen<Conn>& server) = 0;
    /// True when this handler takes the request whose raw head is given.
    virtual bool CanHandle(const char* head, size_t length, Conn& connection) = 0;
    /// Serves the request on the connection (the server closes it afterwards).
    virtual void Handle(Conn& connection) = 0;
};

}  // namespace zv::transfer
