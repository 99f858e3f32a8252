#pragma once

#include <string>
#include <string_view>

#include "settings/fts_option.h"

namespace zv::script {

/// Expands a file path the page gives ("./", ":desktop:", ":data:", ":temp:", "*") with the
/// folders of this installation; the one routine every method that takes a page path uses.
std::string ExpandPagePath(const settings::CFtsOption& options, std::string_view path);

}  // namespace zv::script
