#pragma once

#include <chrono>
#include <string>

#include "shellext/menu_builder.h"

namespace zv::shellext {

/// Longest time a menu request may take: the file manager waits for it before its menu opens.
inline constexpr std::chrono::milliseconds kMenuDeadline{800};

/// Largest menu text the program may hand out.
inline constexpr uint32_t kMaxMenuLength = 10'000'000;

/// Asks the program for its menu over the menu pipe: one open with read access, the length,
/// then that many bytes (a short text is used as far as it came). The whole request ends by
/// the deadline; a program that does not answer in time counts as absent.
MenuAnswer FetchMenu(const std::string& pipeName,
                     std::chrono::milliseconds deadline = kMenuDeadline);

}  // namespace zv::shellext
