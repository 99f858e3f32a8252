#pragma once

#include <string>
#include <string_view>

namespace zv::net {

/// The parts of a request URL as the client uses them.
struct HttpUrl {
    std::string scheme;  ///< "http" unless the URL names another scheme
    std::string host;    ///< host name or address, without the port
    int port = 80;       ///< explicit port, else 80 (443 for https)
    std::string path;    ///< from the first "/" after the host (query included), at least "/"
};

/// Splits a URL: the scheme is the text before the first ":" when "/" follows it, else "http";
/// the host runs from after "://" to the next "/"; a colon and a number in it set the port.
HttpUrl ParseHttpUrl(std::string_view url);

}  // namespace zv::net
