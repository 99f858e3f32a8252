/*
 * Logs the member name with a "not built yet" line and returns an empty Variant.
 */
#include "script/not_built.h"

#include <string>

#include "base/debug_output.h"

namespace zv::script {

// The debug line reads "<member>: not built yet".
Variant NotBuiltYet(std::string_view member) {
    base::DebugOutput(std::string(member) + ": not built yet");
    return {};
}

}  // namespace zv::script
