#pragma once

#include <chrono>
#include <string>

namespace zv::net {

/// The second, independent way to fetch a URL into a file: one plain libcurl transfer that
/// follows a few redirects and gives up after a stall. True when the whole body arrived with
/// a success status; the file is removed otherwise.
bool PlainDownload(const std::string& url, const std::string& path,
                   std::chrono::seconds stallLimit = std::chrono::seconds(30));

}  // namespace zv::net
