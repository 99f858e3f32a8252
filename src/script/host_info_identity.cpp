// IHostInfo's host identity and address members: Guid, Ip, AllIp, isHaveNormalIp and
// GetClientInfo. Addresses are enumerated afresh on every call; the identity once per object.
#include "net/client_info.h"
#include "net/host_address.h"
#include "net/host_identity.h"
#include "platform/host_sources.h"
#include "script/host_info.h"

namespace zv::script {
namespace {

std::vector<net::AddressEntry> CurrentAddresses() {
    return net::ListLocalAddresses(platform::HostSources().Adapters());
}

}  // namespace

const net::CXmlHostList& CHostInfo::Identity() {
    if (!identity_) {
        platform::HostSourcesService& sources = platform::HostSources();
        identity_ = std::make_shared<net::CXmlHostList>();
        net::IdentifyHost(*identity_, {sources.HostName(), sources.LoginName(), sources.Disks(),
                                       sources.Adapters()});
    }
    return *identity_;
}

// machineId, with "__" and secondId when there is one.
Variant CHostInfo::get_Guid(const CallArgs&) {
    return Variant::String(net::GuidText(Identity()));
}

// The JSON description of this client (values escaped).
Variant CHostInfo::GetClientInfo(const CallArgs&) {
    const net::CXmlHostList& record = Identity();
    return Variant::String(
        net::ClientInfoJson(options_.osCode, platform::HostSources().Is64System(),
                            net::FormatAddressList(CurrentAddresses(), true), record));
}

// The fixed address when set, else the own addresses "a.b.c.d;...".
Variant CHostInfo::get_Ip(const CallArgs&) {
    const net::CXmlHostList& record = Identity();
    if (!record.fixedAddress.empty()) {
        return Variant::String(record.fixedAddress);
    }
    return Variant::String(net::FormatAddressList(CurrentAddresses(), false));
}

// The own addresses, with their masks when any p1 is passed; the fixed address when none.
Variant CHostInfo::AllIp(const CallArgs& args) {
    std::string list = net::FormatAddressList(CurrentAddresses(), !args.IsMissing(0));
    if (list.empty()) {
        list = Identity().fixedAddress;
    }
    return Variant::String(std::move(list));
}

// 0 without an address, -1 when the first one is link-local (or starts with 0), else 1.
Variant CHostInfo::get_isHaveNormalIp(const CallArgs&) {
    return Variant::Int(net::NormalAddressState(CurrentAddresses()));
}

}  // namespace zv::script
