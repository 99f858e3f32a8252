#pragma once

#include <sys/types.h>

#include <string>

#include "testing/temp_dir.h"

namespace zv::testing {

/// A message bus of our own (dbus-daemon with a session-type configuration on a socket in a
/// temporary folder), started for a test and ended with it.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    /// The bus address ("unix:path=...").
    const std::string& address() const { return address_; }

private:
    TempDir dir_;
    std::string address_;
    pid_t pid_ = -1;
};

}  // namespace zv::testing
