#pragma once

#include <string>
#include <string_view>

namespace zv::net {

/// The content type registered for a file's extension in the shared MIME database
/// ("text/plain" for "a.txt"), or an empty text when none is registered.
std::string ContentTypeForPath(std::string_view path);

/// The same look-up in the text of a MIME glob file ("weight:type:glob" lines).
std::string ContentTypeFromGlobs(std::string_view globsText, std::string_view path);

}  // namespace zv::net
