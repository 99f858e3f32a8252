#pragma once

#include <cstdint>
#include <string_view>

namespace zv::net {

/// Receives the progress of a download and its final message, on the downloading thread.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    /// Progress: statusCode 4 = start, 5 = data, 0 = waiting; returning false cancels.
    virtual bool OnProgress(std::uint64_t done, std::uint64_t total, int statusCode,
                            std::string_view text) = 0;
    /// The end of a failed download with its message (code 1).
    virtual void OnStopBinding(int code, std::string_view message) = 0;
};

}  // namespace zv::net
