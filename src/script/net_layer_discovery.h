#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "net/discovery_engine.h"
#include "script/dispatch.h"

namespace zv::script {

/// How the page's LAN discovery runs: the settings its engine gets, or nullopt when discovery
/// is off (StartDiscovery then answers false and nothing is sent). Off until the program's
/// entry turns it on, so that no library user or test announces itself on a real network.
void SetDiscoverySettings(std::optional<net::DiscoverySettings> settings);

/// The page's LAN discovery: one engine whose changes go to a page function. Shared by the
/// page's file and transfer objects through the app state; the last owner's end says goodbye.
class NetLayerDiscovery {
public:
    NetLayerDiscovery();
    /// Stops the engine (with a goodbye), serving the main thread while it waits.
    ~NetLayerDiscovery();
    NetLayerDiscovery(const NetLayerDiscovery&) = delete;
    NetLayerDiscovery& operator=(const NetLayerDiscovery&) = delete;

    /// Starts (or restarts) announcing as this user; changes go to function. False when
    /// discovery is off or its port cannot be opened.
    bool Start(DispatchPtr function, const net::DiscoveryIdentity& identity);
    /// Says goodbye and stops; the function is let go.
    void Stop();
    /// The peers heard from, as a JSON array of {"id","name","address","port"}.
    std::string PeersJson() const;

private:
    struct Target;  // the page function, shared with the engine's worker
    std::shared_ptr<Target> target_;
    std::unique_ptr<net::DiscoveryEngine> engine_;
};

}  // namespace zv::script
