#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

#include "net/http_data_header.h"
#include "transfer/server_limits.h"
#include "transfer/worker_thread.h"
#include "transfer/y_socket.h"

namespace zv::transfer {

/// One accepted connection of the receive server: its socket, its receive buffer with the
/// request head, the parsed head, and the thread that serves it. Pool objects are reused: the
/// server closes and refills the same objects.
class YFTrans_Recv : public YSocket<char> {
public:
    YFTrans_Recv() = default;
    ~YFTrans_Recv() override;

    /// Empties the buffer (a fresh one with 1024 bytes of room) and drops the parsed head.
    void ResetBuffer();
    /// Gives the memory of the buffer and the parsed head back (at the end of a request).
    void ReleaseBuffer();
    /// Reads a request head one byte at a time until CR LF CR LF or a pause, and parses it. The
    /// first byte may take limits.firstByteSeconds, each later one a second. Returns the bytes
    /// read; 0 when nothing came, or when the head outgrew limits.maxHeadBytes or took longer
    /// than limits.headSeconds (it is then not served).
    size_t ReadHeader(const ServerLimits& limits = {});
    /// Reads until the buffer holds n bytes (or n more when relative): the first bytes within
    /// kBodyReadSeconds, then no pause over a second. The buffer grows with the bytes that
    /// arrive, not with the announced n. Returns the new count, 0 on time-out or a short read.
    size_t ReadBody(size_t n, bool relative);

    /// The largest room the buffer had since ReleaseBuffer.
    size_t PeakBuffer() const { return peak_; }
    /// The valid bytes of the buffer.
    std::string_view Buffer() const { return {buffer_.data(), count_}; }
    /// The parsed request head (empty before ReadHeader).
    const net::CHttpDataHeader& Head() const { return head_; }

    std::atomic<bool> busy{false};  ///< a connection thread serves this object
    WorkerThread thread;            ///< that thread

private:
    std::string buffer_;
    size_t count_ = 0;
    size_t peak_ = 0;
    net::CHttpDataHeader head_;
};

}  // namespace zv::transfer
