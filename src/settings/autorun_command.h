#pragma once

#include <string>

#include "settings/fts_option.h"

namespace zv::settings {

/// The start-at-login command: the program path (quoted when it holds blanks or quotes)
/// followed by " -h". The start-up switches and the page's SetAutoRun both write it.
std::string AutorunCommand(const CFtsOption& options);

}  // namespace zv::settings
