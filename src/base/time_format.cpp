/*
 * Formats a time_t as local wall-clock text through localtime_r and strftime.
 */
#include "base/time_format.h"

namespace zv::base {

std::string FormatLocalTime(std::time_t when) {
    std::tm parts{};
    localtime_r(&when, &parts);
    char buf[64];
    // A zero count from strftime gives an empty string.
    const size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &parts);
    return std::string(buf, n);
}

std::string NowLocalText() {
    return FormatLocalTime(std::time(nullptr));
}

}  // namespace zv::base
