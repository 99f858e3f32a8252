#pragma once

#include <string_view>

#include "script/variant.h"

namespace zv::script {

/// The one answer of a member whose behaviour is not built yet: a debug line naming the member
/// ("INetLayer.OpenDialog: not built yet") and the empty value it gives until it is built, so a
/// page author can tell missing work from a member that is empty by design.
Variant NotBuiltYet(std::string_view member);

}  // namespace zv::script
