#pragma once

#include <string>

namespace zv::script {

/// A small icon file (16 x 16, 32 bits per pixel: a grey sheet of paper) for files of an
/// unknown type, used when the desktop's icon theme has none.
std::string GenericIconBytes();

}  // namespace zv::script
