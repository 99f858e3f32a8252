#pragma once

#include <optional>
#include <string>

namespace zv::transfer {

/// One TestCMD request: a GET of url with the given header lines (name, ": ", value, CR LF
/// separated) and, when formData is given, its "&"-separated fields as form data. Texts are
/// UTF-8 and cross the wire as GB18030. Returns the whole reply body (decoded from GB18030; empty
/// when the reply had no readable body), or nothing when the request could not be made.
std::optional<std::string> RunCommandRequest(const std::string& url, const std::string& headerLines,
                                             const std::optional<std::string>& formData);

}  // namespace zv::transfer
