#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zv::net {

/// Reads the user's proxy setting in the form "host:port" or "http=host:port;https=host:port"
/// (empty when there is none).
using ProxySettingReader = std::function<std::string()>;

/// The default reader: the desktop's proxy environment (http_proxy, https_proxy).
std::string ReadProxyFromEnvironment();

/// A proxy host and port.
struct ProxyAddress {
    std::string host;  ///< proxy host
    int port = 0;      ///< proxy port
};

/// Picks the proxy for a request from a setting: with per-scheme entries (the text holds "="),
/// the entry after "http=" ("https=" for secure requests) up to the next ";", else the whole
/// text; split at ":". nullopt without an entry or without ":".
std::optional<ProxyAddress> SelectProxy(std::string_view setting, bool secure);

}  // namespace zv::net
