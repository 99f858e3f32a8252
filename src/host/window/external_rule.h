#pragma once

#include <functional>
#include <optional>

#include "host/window/external_answer.h"
#include "script/app_state.h"

namespace zv::host {

/// Decides what the page gets each time it asks for its external object: the host-created
/// CHostInfo bound to the app state the first time (and whenever the page's i_exe_getcom
/// answers 1), the page's own window otherwise. The counter counts hand-outs.
class ExternalObjectRule {
public:
    /// What the rule needs from its surroundings.
    struct Services {
        std::function<std::optional<script::Variant>()> askPage;  ///< calls i_exe_getcom
        std::function<script::DispatchPtr()> createHostInfo;      ///< a new CHostInfo
        script::AppState* appState = nullptr;
        script::AppStateHandle appStateHandle = 0;
    };

    /// Uses the given services.
    explicit ExternalObjectRule(Services services) : services_(std::move(services)) {}

    /// The answer to one request of the page.
    ExternalAnswer Answer();
    /// Hand-outs counted so far (reset by i_exe_getcom answering 1).
    int counter() const { return counter_; }

private:
    Services services_;
    int counter_ = 0;
};

}  // namespace zv::host
