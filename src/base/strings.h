#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zv::base {

/// ASCII upper-case copy (other bytes unchanged).
std::string ToUpperAscii(std::string_view text);

/// Compares two texts without regard to ASCII case.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

/// Text without leading and trailing blanks, tabs, CR and LF.
std::string_view Trim(std::string_view text);

/// Decimal parse in the manner of atoi: leading blanks, an optional sign, digits; anything else
/// ends the number; no digits gives 0; the value saturates at the int range.
int ParseDecimal(std::string_view text);

/// The folder path with a trailing "/" added when it lacks one (an empty text stays empty).
std::string WithTrailingSlash(std::string_view folder);

/// Splits text at every occurrence of the separator character.
std::vector<std::string> Split(std::string_view text, char separator);

}  // namespace zv::base
