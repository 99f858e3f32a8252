#pragma once

#include <string>

#include "net/host_identity.h"

namespace zv::net {

/// The client-info JSON text: OS code, 64-bit flag, the product version, the address list with
/// masks, the machine identifier pair and the names; every string value JSON-escaped.
std::string ClientInfoJson(int osCode, int is64, const std::string& addressListWithMasks,
                           const CXmlHostList& record);

}  // namespace zv::net
