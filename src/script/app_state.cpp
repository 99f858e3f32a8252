#include "script/app_state.h"

#include <map>
#include <mutex>

namespace zv::script {

namespace {

// Handles are looked up on the main thread, but the host may register from elsewhere during
// start-up, so the map has a lock of its own.
struct Registry {
    std::mutex mutex;
    std::map<AppStateHandle, AppState*> states;
    AppStateHandle next = 1;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

AppStateHandle RegisterAppState(AppState& state) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    AppStateHandle handle = r.next++;
    r.states[handle] = &state;
    return handle;
}

void UnregisterAppState(AppStateHandle handle) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.states.erase(handle);
}

AppState* FindAppState(AppStateHandle handle) {
    if (handle == 0) {
        return nullptr;
    }
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.states.find(handle);
    return it == r.states.end() ? nullptr : it->second;
}

}  // namespace zv::script
