/*
 * Turns the proxy environment variables into an "http=...;https=..." setting and picks one host
 * and port from such a setting for a request.
 */
#include "net/proxy_setting.h"

#include <cstdlib>

#include "base/strings.h"

namespace zv::net {
namespace {

// "http://user@host:port/" -> "host:port".
std::string HostPortOf(const char* value) {
    if (value == nullptr) {
        return {};
    }
    std::string_view text = base::Trim(value);
    const size_t scheme = text.find("://");
    if (scheme != std::string_view::npos) {
        text.remove_prefix(scheme + 3);
    }
    text = text.substr(0, text.find('/'));
    const size_t at = text.rfind('@');
    if (at != std::string_view::npos) {
        text.remove_prefix(at + 1);
    }
    return std::string(text);
}

}  // namespace

std::string ReadProxyFromEnvironment() {
    // The lower-case variable wins; the upper-case one is read only when the lower-case one is
    // unset or yields nothing.
    std::string http = HostPortOf(std::getenv("http_proxy"));
    if (http.empty()) {
        http = HostPortOf(std::getenv("HTTP_PROXY"));
    }
    std::string https = HostPortOf(std::getenv("https_proxy"));
    if (https.empty()) {
        https = HostPortOf(std::getenv("HTTPS_PROXY"));
    }
    if (http.empty() && https.empty()) {
        return {};
    }
    std::string out;
    if (!http.empty()) {
        out = "http=" + http;
    }
    if (!https.empty()) {
        out += (out.empty() ? "https=" : ";https=") + https;
    }
    return out;
}

std::optional<ProxyAddress> SelectProxy(std::string_view setting, bool secure) {
    std::string_view entry = setting;
    // A setting without '=' is one address for both schemes; with '=' only the entry for the
    // scheme counts, up to the next ';', e.g. "http=a:1;https=b:2" with secure gives "b:2".
    if (setting.find('=') != std::string_view::npos) {
        const std::string_view key = secure ? "https=" : "http=";
        const size_t at = setting.find(key);
        if (at == std::string_view::npos) {
            return std::nullopt;
        }
        entry = setting.substr(at + key.size());
        entry = entry.substr(0, entry.find(';'));
    }
    const size_t colon = entry.rfind(':');
    // A missing or leading colon, or a port outside 1 to 65535, yields no proxy.
    if (colon == std::string_view::npos || colon == 0) {
        return std::nullopt;
    }
    const int port = base::ParseDecimal(entry.substr(colon + 1));
    if (port <= 0 || port > 65535) {
        return std::nullopt;
    }
    return ProxyAddress{std::string(entry.substr(0, colon)), port};
}

}  // namespace zv::net
