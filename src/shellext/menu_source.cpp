/*
 * Fetches the menu text from the program over a named pipe, under one overall deadline. FetchMenu
 * opens the pipe for reading, reads a 4-byte little-endian length and then that many bytes. ReadBy
 * does each read with the pipe timeout set to the time still left. A failed open, a missing length
 * or running out of time gives a default MenuAnswer, and a zero or oversized length gives Refused.
 */
#include "shellext/menu_source.h"

#include <algorithm>

#include "base/little_endian.h"
#include "pipe/y_pipe.h"

namespace zv::shellext {
namespace {

using Clock = std::chrono::steady_clock;

enum class ReadEnd { Full, Closed, OutOfTime };

// Reads up to `count` bytes, each read bounded by the time left; how the reading ended.
ReadEnd ReadBy(pipe::YPipe& pipe, char* into, size_t count, Clock::time_point end, size_t& done) {
    done = 0;
    while (done < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        if (left.count() <= 0) {
            return ReadEnd::OutOfTime;
        }
        pipe.SetTimeout(static_cast<unsigned>(left.count()));
        const size_t n = pipe.Read(into + done, count - done, false);
        if (n == 0) {
            // A zero-byte read after the end time counts as a timeout; before it, it counts as the
            // writer closing early.
            return Clock::now() >= end ? ReadEnd::OutOfTime : ReadEnd::Closed;
        }
        done += n;
    }
    return ReadEnd::Full;
}

}  // namespace

MenuAnswer FetchMenu(const std::string& pipeName, std::chrono::milliseconds deadline) {
    const Clock::time_point end = Clock::now() + deadline;
    pipe::YPipe pipe;
    // The value is clamped to at least 1 ms, so a zero or negative deadline never sets a zero or
    // negative timeout for the open.
    pipe.SetTimeout(static_cast<unsigned>(std::max<int64_t>(deadline.count(), 1)));
    if (!pipe.Open(pipeName, pipe::YPipe::kAccessRead)) {
        return {};
    }
    char head[4] = {};
    size_t got = 0;
    if (ReadBy(pipe, head, sizeof head, end, got) != ReadEnd::Full) {
        return {};
    }
    const uint32_t length = base::LoadU32Le(std::string_view(head, sizeof head));
    if (length == 0 || length > kMaxMenuLength) {
        return {MenuAnswer::Kind::Refused, ""};
    }
    MenuAnswer answer{MenuAnswer::Kind::Text, std::string(length, '\0')};
    // A Closed result keeps what arrived: with a length of 100 and 60 bytes received before the
    // writer closes, the answer holds a 60-byte text.
    if (ReadBy(pipe, answer.text.data(), length, end, got) == ReadEnd::OutOfTime) {
        return {};
    }
    answer.text.resize(got);
    return answer;
}

}  // namespace zv::shellext
