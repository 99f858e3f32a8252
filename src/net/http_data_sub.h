#pragma once

#include <string>
#include <string_view>

#include "net/http_data.h"

namespace zv::net {

/// Form data: plain fields and memory or file parts; the source of a request body.
class CHttpDataSub : public CHttpData {
public:
    using CHttpData::Parse;

    /// Parses pairs of name, "=", value separated by "&" into text fields (a piece without "="
    /// is a field with an empty value; empty pieces are skipped).
    void Parse(std::string_view text, bool keep) override;
    /// The text fields in name order as name, "=", value joined by "&" (nothing escaped).
    std::string Write(const CHttpData* second = nullptr) const override;

    /// Adds a part whose bytes are held in memory, with fileName as its file name.
    void AddMemory(std::string_view name, std::string_view fileName, std::string bytes,
                   std::string_view contentType = {});
    /// Adds a part read from a local file when sent; its file name on the wire is wireName
    /// (the path itself when empty). The size is taken now; false when the file cannot be read.
    bool AddFile(std::string_view name, std::string_view localPath, std::string_view wireName = {},
                 std::string_view contentType = {});
    /// True when a part is of kind memory or file.
    bool HasParts() const;

    /// The boundary of the last multipart body ("--" and 16 characters).
    const std::string& Boundary() const { return extra_; }
    /// Sets the boundary.
    void SetBoundary(std::string boundary) { extra_ = std::move(boundary); }
    /// True when the last body was built in large-body mode (file parts streamed after the rest).
    bool LargeBody() const { return largeBody_; }
    /// Sets the large-body flag.
    void SetLargeBody(bool on) { largeBody_ = on; }

private:
    bool largeBody_ = false;
};

/// Undoes %XX escapes ("+" and malformed escapes stay as they are); the one routine that
/// decodes form values and file lists handed in by the page.
std::string DecodeFormText(std::string_view text);

}  // namespace zv::net
