/*
 * Client side of the send pipe: each message is a PipeHeader carrying the command and body length,
 * followed by the text in GB18030. SendOnce makes one attempt and SendAttempts repeats it until
 * one succeeds. SendPipeMessage either tries once on the caller's thread or moves the retries to a
 * detached thread. SendPipeMessageWaiting runs the same retries on the caller's thread.
 */
#include <chrono>
#include <thread>

#include "base/debug_output.h"
#include "base/encoding.h"
#include "pipe/pipe_header.h"
#include "pipe/y_pipe.h"

namespace zv::pipe {
namespace {

constexpr auto kRetryPause = std::chrono::milliseconds(200);

// One attempt: open, write the head, write the text, close. A failed open waits 200 ms.
bool SendOnce(const std::string& encoded, uint32_t command, const std::string& pipeName) {
    YPipe pipe;
    if (!pipe.Open(pipeName, YPipe::kAccessWrite)) {
        base::DebugOutput("Error Can't create main programe zvfile");
        // Only a failed open pauses; a failed write returns at once and the next attempt starts
        // immediately.
        std::this_thread::sleep_for(kRetryPause);
        return false;
    }
    PipeHeader header;
    header.command = command;
    header.length = static_cast<uint32_t>(encoded.size());
    const auto head = header.Encode();
    // The body is written only when the whole head went out, and both writes must move their full
    // size.
    const bool written = pipe.Write(head.data(), head.size(), true) == head.size() &&
                         pipe.Write(encoded.data(), encoded.size(), true) == encoded.size();
    pipe.Close();
    return written;
}

bool SendAttempts(const std::string& encoded, int attempts, uint32_t command,
                  const std::string& pipeName) {
    for (int i = 0; i < attempts; ++i) {
        if (SendOnce(encoded, command, pipeName)) {
            return true;
        }
    }
    return false;
}

int AttemptsFor(int retryCount) {
    // Example: retryCount 2 gives 2 * 5 + 1 = 11 attempts; 0 or a negative count gives one.
    return retryCount <= 0 ? 1 : retryCount * 5 + 1;
}

}  // namespace

bool SendPipeMessageWaiting(const std::string& textUtf8, int retryCount, uint32_t command,
                            const std::string& pipeName) {
    return SendAttempts(base::Utf8ToGb18030(textUtf8), AttemptsFor(retryCount), command, pipeName);
}

bool SendPipeMessage(const std::string& textUtf8, int retryCount, uint32_t command,
                     const std::string& pipeName) {
    std::string encoded = base::Utf8ToGb18030(textUtf8);
    // No retries: the result reports whether this single attempt wrote the message.
    if (retryCount <= 0) {
        return SendOnce(encoded, command, pipeName);
    }
    try {
        // The thread owns copies of everything it uses, so it may outlive its caller.
        std::thread([encoded = std::move(encoded), command, pipeName,
                     attempts = AttemptsFor(retryCount)] {
            SendAttempts(encoded, attempts, command, pipeName);
        }).detach();
    } catch (const std::system_error&) {
        // The thread could not be created, so no attempt was made.
        return false;
    }
    // True here only means the thread started, not that the message arrived.
    return true;
}

}  // namespace zv::pipe
