#pragma once

#include <string>
#include <string_view>

#include "net/http_data.h"

namespace zv::net {

/// Header lines: name, ": ", value, CR LF; the first line without a colon is the start line.
class CHttpDataHeader : public CHttpData {
public:
    using CHttpData::Parse;

    /// Parses header lines; a line ends at CR (taken to be followed by LF) or LF, and an
    /// unterminated last line is ignored. A later line of the same name replaces an earlier one.
    void Parse(std::string_view text, bool keep) override;
    /// Writes each text item as name, ": ", value, CR LF; items that the second map also holds
    /// are skipped and the second map's text items are written after.
    std::string Write(const CHttpData* second = nullptr) const override;

    /// The text after "boundary=" in the Content-Type value found by the last parse.
    const std::string& Boundary() const { return extra_; }
};

}  // namespace zv::net
