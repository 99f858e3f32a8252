#include "host/window/external_rule.h"

namespace zv::host {

ExternalAnswer ExternalObjectRule::Answer() {
    // The page always asks from the web process's one thread, which stands for the first
    // thread that ever asked; the other-thread branch (a marshalled window) has no counterpart.
    if (services_.askPage) {
        const std::optional<script::Variant> reset = services_.askPage();
        if (reset && reset->type() == script::VT_I4 && reset->IntegerValue() == 1) {
            counter_ = 0;
        }
    }
    if (counter_ != 0) {
        return {ExternalAnswer::Kind::PageWindow, nullptr};
    }
    if (services_.appState != nullptr && services_.appState->external) {
        return {ExternalAnswer::Kind::Object, services_.appState->external};
    }
    ++counter_;
    script::DispatchPtr hostInfo = services_.createHostInfo ? services_.createHostInfo() : nullptr;
    if (!hostInfo) {
        return {};
    }
    hostInfo->InvokeByName(
        "SetZVStateData", script::InvokeKind::Method,
        {script::Variant::Long(services_.appStateHandle), script::Variant::Long(0)});
    if (services_.appState != nullptr) {
        services_.appState->external = hostInfo;
    }
    return {ExternalAnswer::Kind::Object, hostInfo};
}

}  // namespace zv::host
