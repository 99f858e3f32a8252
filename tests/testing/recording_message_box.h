/*
 * A message-box service that records each call and returns a fixed answer, installed through
 * scope_ while the object lives.
 */
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/message_box.h"

namespace zv::testing {

/// Records every message box instead of showing it, answering with a fixed button; installed
/// for its lifetime.
class RecordingMessageBox final : public platform::MessageBoxService {
public:
    struct Shown {
        std::string text;
        std::string caption;
        platform::MessageButtons buttons;
    };

    explicit RecordingMessageBox(int answer = platform::kIdOk) : answer_(answer), scope_(*this) {}

    int Show(std::string_view text, std::string_view caption,
             platform::MessageButtons buttons) override {
        // Guarded because boxes may be shown from several threads; shown() returns a copy taken
        // under the same lock.
        std::lock_guard lock(mutex_);
        shown_.push_back({std::string(text), std::string(caption), buttons});
        return answer_;
    }

    std::vector<Shown> shown() const {
        std::lock_guard lock(mutex_);
        return shown_;
    }

private:
    int answer_;
    mutable std::mutex mutex_;
    std::vector<Shown> shown_;
    // Declared last, so it is constructed after the other members and removed first, before the
    // mutex and records go.
    platform::ScopedService<platform::MessageBoxService> scope_;
};

}  // namespace zv::testing
