#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "net/http_url.h"

namespace zv::net {

/// Sets the process-wide cookie file (Netscape/Mozilla text format, as the page's web view
/// persists it); an empty path means no cookies. The page host sets it once at start-up.
void SetCookieStorePath(std::string path);
/// The process-wide cookie file path.
std::string CookieStorePath();

/// The cookie text ("name=value; name2=value2") that the cookie file holds for a URL: domain,
/// path, secure flag and expiry (seconds since 1970, 0 = session) are matched. A missing or
/// unreadable file gives an empty text.
std::string CookieForUrl(const std::string& cookieFile, const HttpUrl& url, std::int64_t now);

/// Cookie text for the same matching rules, from the text of a cookie file.
std::string CookieFromText(std::string_view fileText, const HttpUrl& url, std::int64_t now);

/// Replaces "; od=" and everything after it with "; od=" and the tick count (decimal).
std::string RewriteOdMarker(std::string cookie, std::uint32_t tickCount);

/// Milliseconds since an arbitrary start, wrapping at 2^32 (a tick count).
std::uint32_t TickCount();

}  // namespace zv::net
