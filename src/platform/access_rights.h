#pragma once

#include <cstdint>
#include <string>

namespace zv::platform {

/// Whom an access entry names: the user running the program, or everyone else.
enum class Grantee { CurrentUser, Everyone };

/// Access bits of a POSIX access list entry.
inline constexpr int kAccessRead = 4;
inline constexpr int kAccessWrite = 2;
inline constexpr int kAccessExecute = 1;

/// The POSIX access bits a Windows access mask stands for (generic and file-specific rights).
int AccessBitsOfMask(uint32_t mask);

/// Adds (or widens) the grantee's entry in the path's access list; with `inherit` also in a
/// folder's default list, so new children get it. False when the list cannot be written.
bool GrantAccess(const std::string& path, Grantee grantee, int bits, bool inherit = false);

/// Removes every entry beyond the owner's from the path's access list (named entries, the group
/// and everyone else lose their access; the default list is removed). False on failure.
bool ClearAccess(const std::string& path);

}  // namespace zv::platform
