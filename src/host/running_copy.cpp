/*
 * Makes one write of a bare head to a running copy's send pipe.
 */
#include "host/running_copy.h"

#include "pipe/pipe_header.h"
#include "pipe/y_pipe.h"

namespace zv::host {
namespace {

constexpr uint32_t kWindowCommandShow = 1;

}  // namespace

bool RaiseRunningCopy(const std::string& pipeName) {
    pipe::YPipe pipe;
    if (!pipe.Open(pipeName, pipe::YPipe::kAccessWrite)) {
        return false;
    }
    pipe::PipeHeader header;
    header.command = kWindowCommandShow;
    // A nonzero control makes the server treat the head as a window command, and command 1 becomes
    // bringToFront.
    header.control = 1;
    const auto head = header.Encode();
    return pipe.Write(head.data(), head.size(), true) == head.size();
}

}  // namespace zv::host
