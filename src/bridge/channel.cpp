/*
 * Frames bridge messages over a connected socket and runs the synchronous call protocol. Send
 * writes frames under writeMutex_. ReadOne reads one length-prefixed frame, decodes it and hands
 * it to Dispatch, which files replies by id, passes releases on and answers incoming calls at
 * once. Call sends a frame and then loops, serving incoming traffic through ReadOne until its own
 * reply turns up in replies_, so calls from the other side nest inside the wait. A failed read, or
 * a failed send of a call, closes the socket, and a waiting call then returns LostConnectionReply.
 */
#include "bridge/channel.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <vector>

namespace zv::bridge {
namespace {

// Reads exactly n bytes (the caller saw the socket readable); false on end of stream or error.
bool ReadExact(int fd, uint8_t* out, size_t n) {
    while (n > 0) {
        // MSG_WAITALL asks for all n bytes at once, but the loop still handles short reads and
        // restarts after a signal; a zero return (peer closed) or an error ends the read.
        const ssize_t got = recv(fd, out, n, MSG_WAITALL);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        out += got;
        n -= static_cast<size_t>(got);
    }
    return true;
}

// The default block hook sleeps in poll with no timeout until the socket has input, then checks
// ready() again.
void PollBlock(int fd, const std::function<bool()>& ready) {
    while (!ready()) {
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, -1);
    }
}

}  // namespace

WireMessage LostConnectionReply() {
    WireMessage reply;
    reply.op = WireOp::Reply;
    reply.status = ReplyStatus::Exception;
    reply.error = "the page bridge connection is lost";
    return reply;
}

Channel::Channel(int fd, CallHandler onCall, ReleaseHandler onRelease)
    : fd_(fd),
      onCall_(std::move(onCall)),
      onRelease_(std::move(onRelease)),
      blockHook_(PollBlock) {}

Channel::~Channel() {
    Close();
}

void Channel::Close() {
    std::lock_guard lock(writeMutex_);
    // The exchange closes the descriptor only once even if Close runs again. Holding writeMutex_
    // keeps a concurrent Send from writing to a descriptor that was just closed.
    const int fd = fd_.exchange(-1);
    if (fd >= 0) {
        close(fd);
    }
}

bool Channel::Readable() const {
    const int fd = fd_;
    if (fd < 0) {
        return false;
    }
    pollfd p{fd, POLLIN, 0};
    // POLLHUP and POLLERR count as readable so that ReadOne meets the end of stream and closes the
    // channel.
    return poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

bool Channel::Send(const std::string& frame) {
    std::lock_guard lock(writeMutex_);
    const int fd = fd_;
    if (fd < 0) {
        return false;
    }
    size_t sent = 0;
    while (sent < frame.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of SIGPIPE.
        const ssize_t n = send(fd, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        sent += static_cast<size_t>(n);
    }
    return true;
}

bool Channel::ReadOne() {
    // Readiness is checked again right before every read: a stale poll result inside a nested
    // wait must never leave this thread blocked in recv.
    if (!Readable()) {
        return IsOpen();
    }
    uint8_t head[kFrameHeadSize];
    std::optional<WireMessage> message;
    if (ReadExact(fd_, head, sizeof head)) {
        // A head whose size DecodeFrameHead rejects ends the connection just like a read error.
        if (const auto size = DecodeFrameHead(std::span<const uint8_t, 4>(head, 4))) {
            std::vector<uint8_t> body(*size);
            if (ReadExact(fd_, body.data(), body.size())) {
                message = DecodeBody(body);
            }
        }
    }
    if (!message) {
        // End of stream, a read error or a frame we cannot trust: the connection is over.
        Close();
        return false;
    }
    // received_ lets a Call blocked in its hook notice that a message arrived meanwhile.
    ++received_;
    Dispatch(std::move(*message));
    return true;
}

void Channel::Dispatch(WireMessage message) {
    switch (message.op) {
        case WireOp::Reply:
            // A reply is parked by id; the Call waiting for that id, possibly an outer one in a
            // nested wait, takes it out.
            replies_[message.id] = std::move(message);
            break;
        case WireOp::Release:
            if (onRelease_) {
                onRelease_(message);
            }
            break;
        case WireOp::Call: {
            WireMessage reply;
            // An exception from the handler becomes an Exception reply with its message, so the
            // other side is answered instead of the exception escaping the read loop.
            try {
                reply = onCall_(message);
            } catch (const std::exception& e) {
                reply = WireMessage{};
                reply.status = ReplyStatus::Exception;
                reply.error = e.what();
            }
            reply.op = WireOp::Reply;
            reply.id = message.id;
            Send(EncodeFrame(reply));
            break;
        }
    }
}

WireMessage Channel::Call(WireMessage call) {
    call.op = WireOp::Call;
    // Ids start at 1 and grow by one per call, so a nested call gets a higher id than the call it
    // interrupts.
    const uint32_t id = nextId_++;
    call.id = id;
    if (!Send(EncodeFrame(call))) {
        Close();
        return LostConnectionReply();
    }
    const auto spinUntil = std::chrono::steady_clock::now() + spin_;
    while (true) {
        // This is checked first on each pass, so a reply that a nested ReadOne already filed is
        // taken at once.
        if (auto it = replies_.find(id); it != replies_.end()) {
            WireMessage reply = std::move(it->second);
            replies_.erase(it);
            return reply;
        }
        if (!IsOpen()) {
            return LostConnectionReply();
        }
        if (Readable()) {
            ReadOne();
            continue;
        }
        // Busy polling lasts until spin_ passes; with the default zero spin, the first pass falls
        // through to the hook.
        if (std::chrono::steady_clock::now() < spinUntil) {
            continue;
        }
        // The wake condition includes received_ changing, so a hook that reads the socket itself,
        // as the main loop may, also ends the block.
        const uint64_t seen = received_;
        blockHook_(fd_, [&] { return !IsOpen() || received_ != seen || Readable(); });
    }
}

bool Channel::ServeReady() {
    while (Readable()) {
        if (!ReadOne()) {
            break;
        }
    }
    return IsOpen();
}

// The release is sent without waiting for any answer, and a failed send is ignored.
void Channel::SendRelease(HandleSide side, uint64_t handle, uint32_t count) {
    WireMessage release;
    release.op = WireOp::Release;
    release.side = side;
    release.handle = handle;
    release.count = count;
    Send(EncodeFrame(release));
}

}  // namespace zv::bridge
