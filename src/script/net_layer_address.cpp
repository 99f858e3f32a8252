// INetLayer's address utilities: CompareIP and JugeIpInNetWork.
#include "net/host_address.h"
#include "platform/host_sources.h"
#include "script/net_layer.h"

namespace zv::script {

// 2 when ips is the lower address, 1 when higher, 0 when equal or an argument is missing,
// -1 when either does not parse.
Variant CNetLayer::CompareIP(const CallArgs& args) {
    if (args.IsMissing(0) || args.IsMissing(1)) {
        return Variant::Long(0);
    }
    return Variant::Long(net::CompareAddresses(args.Text(0), args.Text(1)));
}

// The first address of the ";"-terminated list sIp that lies on one of this host's networks,
// else false. sNet is not used.
Variant CNetLayer::JugeIpInNetWork(const CallArgs& args) {
    const auto entries = net::ListLocalAddresses(platform::HostSources().Adapters());
    if (auto found = net::FindAddressInNetworks(args.Text(0), entries)) {
        return Variant::String(std::move(*found));
    }
    return Variant::Boolean(false);
}

}  // namespace zv::script
