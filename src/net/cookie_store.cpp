/*
 * Looks up the cookies for an HTTP URL in a Netscape-format cookie file whose path is held
 * process-wide behind a mutex. CookieForUrl reads the file under a size cap and hands its text to
 * CookieFromText. CookieFromText passes each line through domain, path, secure and expiry checks
 * and joins the matches. RewriteOdMarker and TickCount replace one value in the joined text.
 */
#include "net/cookie_store.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>
#include <vector>

#include "base/decimal.h"
#include "base/strings.h"

namespace zv::net {
namespace {

constexpr size_t kMaxCookieFileBytes = 8 * 1024 * 1024;  // far above any real cookie file

std::mutex& PathMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string& PathValue() {
    static std::string path;
    return path;
}

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

bool DomainMatches(std::string_view cookieDomain, bool subdomains, const std::string& host) {
    const bool dotted = !cookieDomain.empty() && cookieDomain.front() == '.';
    const std::string domain = Lower(dotted ? cookieDomain.substr(1) : cookieDomain);
    if (domain.empty()) {
        return false;
    }
    if (host == domain) {
        return true;
    }
    return (subdomains || dotted) && host.size() > domain.size() &&
           host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
           host[host.size() - domain.size() - 1] == '.';
}

// A prefix must end on a segment boundary: cookie path "/docs" matches "/docs" and "/docs/a" but
// not "/docsx", and "/docs/" matches "/docs/x".
bool PathMatches(std::string_view cookiePath, std::string_view requestPath) {
    if (cookiePath.empty() || cookiePath == "/") {
        return true;
    }
    if (requestPath.substr(0, cookiePath.size()) != cookiePath) {
        return false;
    }
    return requestPath.size() == cookiePath.size() || cookiePath.back() == '/' ||
           requestPath[cookiePath.size()] == '/';
}

}  // namespace

void SetCookieStorePath(std::string path) {
    std::lock_guard lock(PathMutex());
    PathValue() = std::move(path);
}

// The copy is taken under the lock, so a concurrent SetCookieStorePath never changes a string that
// a caller is using.
std::string CookieStorePath() {
    std::lock_guard lock(PathMutex());
    return PathValue();
}

std::string CookieFromText(std::string_view fileText, const HttpUrl& url, std::int64_t now) {
    const std::string host = Lower(url.host);
    std::string_view requestPath = url.path;
    requestPath = requestPath.substr(0, requestPath.find('?'));
    const bool secure = base::EqualsIgnoreCase(url.scheme, "https");
    std::string out;
    size_t pos = 0;
    while (pos < fileText.size()) {
        size_t end = fileText.find('\n', pos);
        if (end == std::string_view::npos) {
            end = fileText.size();
        }
        std::string_view line = fileText.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // Lines with this prefix are HttpOnly cookies, not comments, so the prefix is removed and
        // the rest is parsed like any other line.
        constexpr std::string_view kHttpOnly = "#HttpOnly_";
        if (line.substr(0, kHttpOnly.size()) == kHttpOnly) {
            line.remove_prefix(kHttpOnly.size());
        } else if (line.empty() || line.front() == '#') {
            continue;
        }
        std::vector<std::string_view> fields;
        size_t start = 0;
        // The six fields are domain, subdomain flag, path, secure flag, expiry and name. Stopping
        // after six tabs keeps any later tabs inside the value.
        while (fields.size() < 6) {
            const size_t tab = line.find('\t', start);
            if (tab == std::string_view::npos) {
                break;
            }
            fields.push_back(line.substr(start, tab - start));
            start = tab + 1;
        }
        if (fields.size() != 6) {
            continue;  // not a cookie line
        }
        const std::string_view value = line.substr(start);
        const bool subdomains = base::EqualsIgnoreCase(fields[1], "TRUE");
        const bool secureOnly = base::EqualsIgnoreCase(fields[3], "TRUE");
        // An expiry that does not parse counts as 0, so the cookie is treated as a session cookie
        // and kept. Saturation keeps a huge expiry in the future instead of failing.
        const auto number = base::ReadDecimal(fields[4], {.saturate = true, .min = 0});
        const std::int64_t expiry = number ? number->value : 0;
        if (!DomainMatches(fields[0], subdomains, host) || !PathMatches(fields[2], requestPath) ||
            (secureOnly && !secure) || (expiry != 0 && expiry <= now)) {
            continue;
        }
        if (!out.empty()) {
            out.append("; ");
        }
        out.append(fields[5]).append("=").append(value);
    }
    return out;
}

std::string CookieForUrl(const std::string& cookieFile, const HttpUrl& url, std::int64_t now) {
    if (cookieFile.empty()) {
        return {};
    }
    std::error_code ec;
    // The size is checked before reading, so an oversized file is refused without being loaded.
    // gcount trims the text if the file shrank in between.
    const auto size = std::filesystem::file_size(std::filesystem::path(cookieFile), ec);
    std::ifstream in(cookieFile, std::ios::binary);
    if (ec || !in || size > kMaxCookieFileBytes) {
        return {};
    }
    std::string text(static_cast<size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    return CookieFromText(text, url, now);
}

// Only the first "; od=" is used, and everything after it is dropped: "a=1; od=77; b=2" with tick
// 500 gives "a=1; od=500". Without the marker the text comes back unchanged.
std::string RewriteOdMarker(std::string cookie, std::uint32_t tickCount) {
    const size_t at = cookie.find("; od=");
    if (at != std::string::npos) {
        cookie.resize(at);
        cookie.append("; od=").append(std::to_string(tickCount));
    }
    return cookie;
}

// steady_clock milliseconds are cut to 32 bits, so the value wraps about every 49.7 days.
std::uint32_t TickCount() {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<std::uint32_t>(ms.count());
}

}  // namespace zv::net
