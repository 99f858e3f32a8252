#pragma once

// Test seams of the zv process, switched on only by environment variables that end-to-end
// tests set:
// - ZV_TEST_MESSAGE_LOG=<file>: message boxes are not shown; each one appends a line
//   "<caption>\t<buttons>\t<text>" (CR and LF escaped as \r and \n) to the file and is answered
//   with ZV_TEST_MESSAGE_ANSWER ("ok" by default, or "cancel", "yes", "no").
// - ZV_TEST_HOOKS=<file>: `new ActiveXObject("zv2.TestHooks")` gives the page a test object
//   whose Log lines (and the results of calls it makes into the page) go to the file, and the
//   receive port's mapping finds no gateway (a test run never searches the real LAN).

#include <string_view>

#include "script/dispatch.h"

namespace zv::host {

/// Installs the message-box capture and the gateway stand-in when the environment asks for them.
void InstallTestHooks();

/// The test object for its ProgID when ZV_TEST_HOOKS is set; null otherwise.
script::DispatchPtr CreateTestObject(std::string_view progId);

/// Waits for the worker threads test objects started (after the apartment has closed).
void JoinTestWorkers();

}  // namespace zv::host
