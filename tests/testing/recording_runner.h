/*
 * A program runner that records each request and returns a fixed result, by default success with
 * code 0.
 */
#pragma once

#include <mutex>
#include <vector>

#include "platform/process.h"

namespace zv::testing {

/// Records every program start instead of performing it; installed for its lifetime.
class RecordingRunner final : public platform::ProgramRunner {
public:
    explicit RecordingRunner(platform::RunResult result = {true, 0})
        : result_(result), scope_(*this) {}

    platform::RunResult Run(const platform::RunRequest& request) override {
        std::lock_guard lock(mutex_);
        runs_.push_back(request);
        return result_;
    }

    std::vector<platform::RunRequest> runs() const {
        std::lock_guard lock(mutex_);
        return runs_;
    }

private:
    platform::RunResult result_;
    mutable std::mutex mutex_;
    std::vector<platform::RunRequest> runs_;
    // Declared last so the runner is uninstalled before the records it writes are destroyed.
    platform::ScopedService<platform::ProgramRunner> scope_;
};

}  // namespace zv::testing
