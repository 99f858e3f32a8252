// The LAN discovery members of INetLayer: StartDiscovery, StopDiscovery and DiscoveredList.
#include "script/net_layer_discovery.h"

#include "base/decimal.h"
#include "net/json_text.h"
#include "script/apartment.h"
#include "script/net_layer.h"
#include "script/net_layer_transfer.h"

namespace zv::script {
namespace {

// The page's event numbers for the discovery function.
constexpr int32_t kEventFound = 1;
constexpr int32_t kEventGone = 2;

std::mutex& SettingsMutex() {
    static std::mutex mutex;
    return mutex;
}

std::optional<net::DiscoverySettings>& SettingsSlot() {
    static std::optional<net::DiscoverySettings> settings;
    return settings;
}

std::optional<net::DiscoverySettings> CurrentSettings() {
    std::lock_guard lock(SettingsMutex());
    return SettingsSlot();
}

}  // namespace

void SetDiscoverySettings(std::optional<net::DiscoverySettings> settings) {
    std::lock_guard lock(SettingsMutex());
    SettingsSlot() = std::move(settings);
}

struct NetLayerDiscovery::Target {
    std::mutex mutex;
    DispatchPtr function;

    DispatchPtr Get() {
        std::lock_guard lock(mutex);
        return function;
    }
    void Set(DispatchPtr f) {
        std::lock_guard lock(mutex);
        function = std::move(f);
    }
};

NetLayerDiscovery::NetLayerDiscovery() : target_(std::make_shared<Target>()) {}

NetLayerDiscovery::~NetLayerDiscovery() {
    Stop();
}

bool NetLayerDiscovery::Start(DispatchPtr function, const net::DiscoveryIdentity& identity) {
    const std::optional<net::DiscoverySettings> settings = CurrentSettings();
    if (!settings) {
        return false;
    }
    Stop();
    target_->Set(std::move(function));
    engine_ = std::make_unique<net::DiscoveryEngine>(*settings);
    // Runs on the engine's worker; the call waits for the main thread, so it must hold no lock.
    auto listener = [target = target_](net::DiscoveryChange change, const net::DiscoveredPeer& p) {
        DispatchPtr f = target->Get();
        if (!f) {
            return;
        }
        Apartment::CallFunction(
            f, {Variant::Long(change == net::DiscoveryChange::Found ? kEventFound : kEventGone),
                Variant::String(std::to_string(p.userId)), Variant::String(p.name),
                Variant::String(p.address), Variant::Long(p.port)});
    };
    if (!engine_->Start(identity, listener, PumpMainThread)) {
        engine_.reset();
        target_->Set(nullptr);
        return false;
    }
    return true;
}

void NetLayerDiscovery::Stop() {
    if (engine_) {
        target_->Set(nullptr);  // no more calls into the page, also while the worker ends
        engine_->Stop(PumpMainThread);
        engine_.reset();
    }
}

std::string NetLayerDiscovery::PeersJson() const {
    std::string out = "[";
    if (engine_) {
        for (const net::DiscoveredPeer& p : engine_->Peers()) {
            if (out.size() > 1) {
                out += ",";
            }
            out += "{\"id\":\"" + std::to_string(p.userId) + "\",\"name\":\"" +
                   net::JsonEscape(p.name) + "\",\"address\":\"" + p.address +
                   "\",\"port\":" + std::to_string(p.port) + "}";
        }
    }
    return out + "]";
}

NetLayerDiscovery& CNetLayer::Discovery() {
    if (AppState* state = FindAppState(appState_)) {
        if (!state->discovery) {
            state->discovery = std::make_shared<NetLayerDiscovery>();
        }
        return *state->discovery;
    }
    if (!discovery_) {
        discovery_ = std::make_shared<NetLayerDiscovery>();
    }
    return *discovery_;
}

// StartDiscovery(fun, userId, name, port): announces this user on the LAN; fun(event, id,
// name, address, port) hears of others (event 1 found, 2 gone). False when discovery is off,
// the arguments are not a user (id 1..2147483647, port 1..65535) or the port cannot be opened.
Variant CNetLayer::StartDiscovery(const CallArgs& args) {
    base::DecimalRules idRules;
    idRules.wholeText = true;
    idRules.min = 1;
    idRules.max = 2147483647;
    const std::optional<base::Decimal> id = base::ReadDecimal(args.Text(1), idRules);
    const int32_t port = args.Long(3);
    if (!args.Object(0) || !id || port <= 0 || port > 65535) {
        return Variant::Boolean(false);
    }
    const net::DiscoveryIdentity identity{static_cast<uint32_t>(id->value), args.Text(2),
                                          static_cast<uint16_t>(port)};
    return Variant::Boolean(Discovery().Start(args.Object(0), identity));
}

Variant CNetLayer::StopDiscovery(const CallArgs&) {
    Discovery().Stop();
    return Variant::Long(0);
}

Variant CNetLayer::get_DiscoveredList(const CallArgs&) {
    return Variant::String(Discovery().PeersJson());
}

}  // namespace zv::script
