/*
 * Splits a URL into scheme, host, port and path for the HTTP client, taking defaults wherever a
 * piece is absent.
 */
#include "net/http_url.h"

#include "base/strings.h"

namespace zv::net {

HttpUrl ParseHttpUrl(std::string_view url) {
    HttpUrl out;
    std::string_view rest = url;
    const size_t colon = url.find(':');
    if (colon != std::string_view::npos && colon + 1 < url.size() && url[colon + 1] == '/') {
        out.scheme = std::string(url.substr(0, colon));
    } else {
        out.scheme = "http";
    }
    const size_t sep = url.find("://");
    if (sep != std::string_view::npos) {
        rest = url.substr(sep + 3);
    }
    const size_t slash = rest.find('/');
    std::string_view hostPort = rest.substr(0, slash);
    out.path = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
    out.port = base::EqualsIgnoreCase(out.scheme, "https") ? 443 : 80;
    // rfind takes the last colon; a port text not starting with a digit leaves the default port
    // but is still cut off, so "h:x1" gives host "h" and port 80.
    const size_t portColon = hostPort.rfind(':');
    if (portColon != std::string_view::npos) {
        const std::string_view digits = hostPort.substr(portColon + 1);
        if (!digits.empty() && digits.front() >= '0' && digits.front() <= '9') {
            const int port = base::ParseDecimal(digits);
            if (port > 0 && port < 65536) {
                out.port = port;
            }
        }
        hostPort = hostPort.substr(0, portColon);
    }
    out.host = std::string(hostPort);
    return out;
}

}  // namespace zv::net
