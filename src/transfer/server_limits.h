#pragma once

#include <cstddef>

namespace zv::transfer {

/// What one receive server lets its peers hold. The defaults sit far above any real peer (an
/// office has tens of simultaneous transfers, a head is a few hundred bytes sent at once) and
/// far below what would let one address starve the others; tests lower them.
struct ServerLimits {
    /// Connections served at once, from all addresses together.
    int maxConnections = 256;
    /// Connections served at once from one peer address; a connection beyond it is closed at
    /// once without a reply, so one address can never hold more than this share of the slots.
    int maxPerAddress = 32;
    /// Connections waiting in the kernel to be accepted.
    int listenBacklog = 128;
    /// Seconds the first byte of a head may take after the connection is accepted (a peer
    /// whose connect raced a full accept queue sends its head late).
    int firstByteSeconds = 5;
    /// Seconds a whole head may take, however it trickles (each byte still has to follow the
    /// previous one within a second).
    int headSeconds = 10;
    /// Bytes of a head.
    size_t maxHeadBytes = 64 * 1024;
    /// Milliseconds the listener waits after a failed accept (descriptors or memory exhausted,
    /// an aborted connection) before it accepts again.
    int acceptRetryMs = 100;
};

}  // namespace zv::transfer
