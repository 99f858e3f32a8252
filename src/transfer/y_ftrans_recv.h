#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

#include "net/http_data_header.h"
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

    /// Empties the buffer (1024 bytes of room) and drops the parsed head.
    void ResetBuffer();
    /// Reads a request head one byte at a time (each within a second of the previous one) until
    /// CR LF CR LF or a pause, and parses it. Returns the bytes read; 0 when nothing came, or
    /// when the head outgrew kMaxHeadBytes or kHeadDeadlineSeconds (it is then not served).
    size_t ReadHeader();
    /// Reads until the buffer holds n bytes (or n more when relative), within kBodyReadSeconds.
    /// Returns the new count, 0 on time-out or a short read.
    size_t ReadBody(size_t n, bool relative);

    /// The valid bytes of the buffer.
    std::string_view Buffer() const { return {buffer_.data(), count_}; }
    /// The parsed request head (empty before ReadHeader).
    const net::CHttpDataHeader& Head() const { return head_; }

    std::atomic<bool> busy{false};  ///< a connection thread serves this object
    WorkerThread thread;            ///< that thread

private:
    std::string buffer_;
    size_t count_ = 0;
    net::CHttpDataHeader head_;
};

}  // namespace zv::transfer
