#include "transfer/y_ftrans_recv.h"

#include <algorithm>
#include <chrono>

#include "transfer/wire_protocol.h"

namespace zv::transfer {

YFTrans_Recv::~YFTrans_Recv() {
    Interrupt();
    thread.Join();
}

void YFTrans_Recv::ResetBuffer() {
    std::string(1024, '\0').swap(buffer_);  // a large old buffer is given back, not kept
    count_ = 0;
    head_.Clear();
}

void YFTrans_Recv::ReleaseBuffer() {
    std::string().swap(buffer_);
    peak_ = 0;
    count_ = 0;
    head_.Clear();
}

size_t YFTrans_Recv::ReadHeader(const ServerLimits& limits) {
    ResetBuffer();
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(limits.headSeconds);
    for (;;) {
        if (count_ == buffer_.size()) {
            if (buffer_.size() >= limits.maxHeadBytes) {
                return 0;  // no real peer sends such a head
            }
            buffer_.resize(buffer_.size() + 1024);
        }
        const int wait = count_ == 0 ? limits.firstByteSeconds : kHeadByteSeconds;
        const size_t got = ReadAvailable(buffer_.data() + count_, 1, wait);
        if (got == 0) {
            break;  // a pause: the request is judged on what arrived
        }
        count_ += got;
        if (count_ >= 4 && Buffer().substr(count_ - 4) == "\r\n\r\n") {
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return 0;  // a head trickling in would hold the connection slot for long
        }
    }
    head_.Parse(Buffer(), false);
    return count_;
}

size_t YFTrans_Recv::ReadBody(size_t n, bool relative) {
    // Memory is committed as bytes arrive: a peer that announces a large body and sends
    // nothing costs nothing.
    constexpr size_t kStep = 64 * 1024;
    const size_t target = relative ? count_ + n : n;
    bool first = true;
    while (count_ < target) {
        const size_t step = std::min(target - count_, kStep);
        if (buffer_.size() < count_ + step + 2) {
            buffer_.resize(std::min(target, std::max(count_ + step, buffer_.size() * 2)) + 2, '\0');
            peak_ = std::max(peak_, buffer_.size());
        }
        const int wait = first ? kBodyReadSeconds : kHeadByteSeconds;
        if (ReadExact(buffer_.data() + count_, step, wait) != step) {
            return 0;
        }
        count_ += step;
        first = false;
    }
    return count_;
}

}  // namespace zv::transfer
