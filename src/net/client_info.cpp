#include "net/client_info.h"

#include "base/product_version.h"
#include "net/json_text.h"

namespace zv::net {

std::string ClientInfoJson(int osCode, int is64, const std::string& addressListWithMasks,
                           const CXmlHostList& record) {
    // The mac value always holds both parts, even with an empty second identifier.
    return "{\"winver\":\"" + std::to_string(osCode) + "\",\"is64\":" + std::to_string(is64) +
           ",\"zvver\":\"" + base::VersionText() + "\",\"ips\":\"" +
           JsonEscape(addressListWithMasks) + "\",\"mac\":\"" + JsonEscape(record.machineId) +
           "__" + JsonEscape(record.secondId) + "\",\"computername\":\"" +
           JsonEscape(record.hostName) + "\",\"loginname\":\"" + JsonEscape(record.loginName) +
           "\"}";
}

}  // namespace zv::net
