#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "net/http_data_sub.h"

namespace zv::net {

/// Above this many bytes of parts a multipart body is built in large-body mode.
inline constexpr std::uint64_t kLargeBodyBytes = 20971520;
/// File content is read and sent in blocks of this size.
inline constexpr size_t kFileBlockBytes = 40960;
/// In-memory body text is written in pieces of at most this size.
inline constexpr size_t kMemoryPieceBytes = 4194304;

/// One piece of a body in sending order: bytes held in memory, or a file's first size bytes.
struct BodySegment {
    std::string text;            ///< the bytes, for a text segment
    std::string localPath;       ///< the file, for a file segment (empty for text)
    std::uint64_t fileSize = 0;  ///< bytes of the file to send
    bool IsFile() const { return !localPath.empty(); }
};

/// A composed request body; file content is never held in memory.
struct HttpBody {
    std::vector<BodySegment> segments;  ///< in sending order
    std::uint64_t length = 0;           ///< exact byte count of the whole body
    bool multipart = false;             ///< true for multipart/form-data
    std::string urlEncoded;             ///< the url-encoded text when not multipart
};

/// Draws a boundary: "--" and 16 characters of 0-9a-zA-Z from a generator seeded with seed,
/// drawn again while it occurs in a text field's value of form.
std::string DrawBoundary(const CHttpDataSub& form, unsigned seed);

/// Composes the multipart body of form with the boundary; file parts go to the end in
/// large-body mode (more than kLargeBodyBytes of parts, or when streamFiles asks for it).
HttpBody ComposeMultipart(const CHttpDataSub& form, const std::string& boundary, bool largeBody);

/// The part header text of a memory or file item (delimiter line through the empty line).
std::string PartHeader(const HttpItem& item, const std::string& boundary);

/// Sum of the sizes of every part (file parts count their file size).
std::uint64_t PartBytes(const CHttpDataSub& form);

}  // namespace zv::net
