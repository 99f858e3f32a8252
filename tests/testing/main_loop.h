#pragma once

#include <glib.h>

#include <chrono>
#include <thread>

namespace zv::testing {

/// Runs the default GLib main context until pred holds; false when the deadline passes first.
template <class Pred>
bool RunMainLoopUntil(Pred pred, std::chrono::milliseconds deadline) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        if (!g_main_context_iteration(nullptr, FALSE)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return true;
}

}  // namespace zv::testing
