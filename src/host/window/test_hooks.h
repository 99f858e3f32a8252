#pragma once

// Test seams of the zv process, switched on only by environment variables that end-to-end
// tests set:
// - ZV_TEST_MESSAGE_LOG=<file>: message boxes are not shown; each one appends a line
//   "<caption>\t<buttons>\t<text>" (CR and LF escaped as \r and \n) to the file and is answered
//   with ZV_TEST_MESSAGE_ANSWER ("ok" by default, or "cancel", "yes", "no").
// - ZV_TEST_HOOKS=<file>: `new ActiveXObject("zv2.TestHooks")` gives the page a test object
//   whose Log lines (and the results of calls it makes into the page) go to the file, and the
//   receive port's mapping finds no gateway and LAN discovery is off (a test run never
//   searches or announces itself on the real LAN).
// - ZV_TEST_DISCOVERY=1 (with ZV_TEST_HOOKS): LAN discovery stays on, for tests that run the
//   program inside network namespaces of their own.
// - ZV_TEST_RUN_LOG=<file>: other programs are not started; each start appends a line
//   "<file>\t<parameters>\t<verb>" to the file and counts as started (so a test of the
//   update install sees the restart without running it, and nothing is ever elevated).

#include <string_view>

#include "script/dispatch.h"

namespace zv::host {

/// Installs the message-box capture, the gateway stand-in, discovery off and the program-start
/// log when the environment asks for them. Called before the command line is acted on.
void InstallTestHooks();

/// The test object for its ProgID when ZV_TEST_HOOKS is set; null otherwise.
script::DispatchPtr CreateTestObject(std::string_view progId);

/// Waits for the worker threads test objects started (after the apartment has closed).
void JoinTestWorkers();

}  // namespace zv::host
