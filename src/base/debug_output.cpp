#include "base/debug_output.h"

#include <cstdio>
#include <string>

namespace zv::base {

void DebugOutput(std::string_view text) {
    // One write per line so that lines from several threads do not interleave.
    std::string line;
    line.reserve(text.size() + 5);
    line.append("[zv] ").append(text);
    if (line.back() != '\n') {
        line.push_back('\n');
    }
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace zv::base
