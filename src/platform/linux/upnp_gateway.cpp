// The gateway client over miniupnpc.
#include "platform/upnp_gateway.h"

#include <miniupnpc/miniupnpc.h>
#include <miniupnpc/upnpcommands.h>

#include <array>

namespace zv::platform {
namespace {

// The calls must come in order: Discover fills devices_, SelectGateway turns them into urls_,
// data_ and the LAN address, and AddPortMapping uses those.
class MiniUpnpGateway : public UpnpGateway {
public:
    MiniUpnpGateway() = default;
    ~MiniUpnpGateway() override {
        FreeDevices();
        FreeUPNPUrls(&urls_);
    }
    MiniUpnpGateway(const MiniUpnpGateway&) = delete;
    MiniUpnpGateway& operator=(const MiniUpnpGateway&) = delete;

    // delayMs is how long discovery waits for answers; false when no device answered.
    bool Discover(int delayMs) override {
        int error = 0;
        // No multicast interface, no minissdpd socket, any source port, IPv4, TTL 2.
        devices_ = upnpDiscover(delayMs, nullptr, nullptr, 0, 0, 2, &error);
        return devices_ != nullptr;
    }

    // The device list is freed whatever the outcome, so after this call only urls_, data_ and
    // lanAddress_ remain. Success means a control URL was found.
    bool SelectGateway() override {
        UPNP_GetValidIGD(devices_, &urls_, &data_, lanAddress_.data(),
                         static_cast<int>(lanAddress_.size()));
        FreeDevices();
        return urls_.controlURL != nullptr && urls_.controlURL[0] != '\0';
    }

    // The result of the mapping is not checked; the internal host is the LAN address that
    // SelectGateway wrote.
    void AddPortMapping(const PortMappingRequest& request) override {
        UPNP_AddPortMapping(urls_.controlURL, data_.first.servicetype, request.externalPort.c_str(),
                            request.internalPort.c_str(), lanAddress_.data(),
                            request.description.c_str(), request.protocol.c_str(), nullptr,
                            nullptr);
    }

private:
    void FreeDevices() {
        if (devices_ != nullptr) {
            freeUPNPDevlist(devices_);
            devices_ = nullptr;
        }
    }

    UPNPDev* devices_ = nullptr;
    UPNPUrls urls_{};
    IGDdatas data_{};
    std::array<char, 64> lanAddress_{};
};

class MiniUpnpGatewayFactory : public UpnpGatewayFactory {
public:
    // Each call gives a new gateway with its own discovery state.
    std::unique_ptr<UpnpGateway> Make() override { return std::make_unique<MiniUpnpGateway>(); }
};

}  // namespace

template <>
UpnpGatewayFactory& ServiceSeam<UpnpGatewayFactory>::DefaultInstance() {
    static MiniUpnpGatewayFactory factory;
    return factory;
}

}  // namespace zv::platform
