#pragma once

#include "script/dispatch.h"

namespace zv::host {

/// What the page gets as its external object.
struct ExternalAnswer {
    enum class Kind { None, Object, PageWindow };
    Kind kind = Kind::None;
    script::DispatchPtr object;  ///< for Object
};

}  // namespace zv::host
