#include "transfer/y_ftrans_recv.h"

#include <chrono>

#include "transfer/wire_protocol.h"

namespace zv::transfer {

YFTrans_Recv::~YFTrans_Recv() {
    Interrupt();
    thread.Join();
}

void YFTrans_Recv::ResetBuffer() {
    buffer_.assign(1024, '\0');
    count_ = 0;
    head_.Clear();
}

size_t YFTrans_Recv::ReadHeader() {
    ResetBuffer();
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(kHeadDeadlineSeconds);
    for (;;) {
        if (count_ == buffer_.size()) {
            if (buffer_.size() >= kMaxHeadBytes) {
                return 0;  // no real peer sends such a head
            }
            buffer_.resize(buffer_.size() + 1024);
        }
        const size_t got = ReadAvailable(buffer_.data() + count_, 1, kHeadByteSeconds);
        if (got == 0) {
            break;  // a pause: the request is judged on what arrived
        }
        count_ += got;
        if (count_ >= 4 && Buffer().substr(count_ - 4) == "\r\n\r\n") {
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return 0;  // a head trickling in forever would hold the thread forever
        }
    }
    head_.Parse(Buffer(), false);
    return count_;
}

size_t YFTrans_Recv::ReadBody(size_t n, bool relative) {
    const size_t target = relative ? count_ + n : n;
    if (target <= count_) {
        return count_;
    }
    buffer_.resize(target + 2, '\0');
    const size_t missing = target - count_;
    if (ReadExact(buffer_.data() + count_, missing, kBodyReadSeconds) != missing) {
        return 0;
    }
    count_ = target;
    return count_;
}

}  // namespace zv::transfer
