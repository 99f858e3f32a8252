#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "script/host_info.h"
#include "testing/recording_message_box.h"
#include "testing/recording_runner.h"
#include "testing/temp_dir.h"

namespace zv::script {

/// A CHostInfo on settings of a temporary home (program directory = the home's root), with
/// message boxes and program starts on record.
class HostInfoFixture : public ::testing::Test {
protected:
    HostInfoFixture()
        : options_(settings::Environment{home_.root() + "/zv", home_.home() + "/.config",
                                         home_.home() + "/Downloads/", 13}),
          host_(std::make_shared<CHostInfo>(options_)) {}

    // Calls a member and expects it to succeed.
    Variant Call(const std::string& name, std::vector<Variant> args = {},
                 InvokeKind kind = InvokeKind::Method) {
        InvokeResult r = host_->InvokeByName(name, kind, std::move(args));
        EXPECT_TRUE(r.ok()) << name;
        return r.ok() ? r.value() : Variant();
    }
    Variant Get(const std::string& name) { return Call(name, {}, InvokeKind::Get); }

    testing::TempHome home_;
    testing::ScopedWorkingDirectory workingDirectory_{home_.root()};
    testing::RecordingMessageBox messages_;
    testing::RecordingRunner runner_{platform::RunResult{true, 7}};
    settings::CFtsOption options_;
    std::shared_ptr<CHostInfo> host_;
};

}  // namespace zv::script
