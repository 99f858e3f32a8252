#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zv::transfer {

/// The two replies of the receive server (39 bytes each). Both say 200; the refusal declares an
/// empty body and still ends with one byte "1", so a client honouring Content-Length reads an
/// empty body.
inline constexpr std::string_view kSuccessReply = "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n1";
inline constexpr std::string_view kRefusalReply = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n1";

/// Header names and command values of the LAN protocol.
inline constexpr std::string_view kHeaderCommand = "CMD2";
inline constexpr std::string_view kHeaderReceiver = "ri";
inline constexpr std::string_view kHeaderSender = "si";
inline constexpr std::string_view kHeaderMessageId = "msgid";
inline constexpr std::string_view kHeaderFileLength = "FileLength";
inline constexpr std::string_view kHeaderContentLength = "Content-Length";
inline constexpr std::string_view kCommandProbe = "TestLanUser";
inline constexpr std::string_view kCommandMessage = "SendMsg";
inline constexpr std::string_view kCommandFile = "SendAloneFile";
/// The form field that carries the file of an upload.
inline constexpr std::string_view kFileField = "fd";

/// Limits on what a peer can make the server hold (the limits on connections and heads are
/// settings of the server: ServerLimits). A real peer's longest line is a file path and its
/// message a few kilobytes.
inline constexpr size_t kMaxMessageBytes = 4 * 1024 * 1024;  ///< SendMsg body
inline constexpr size_t kMaxPlainPartBytes = 64 * 1024;      ///< plain form parts of an upload

/// Time-outs of the server, in seconds.
inline constexpr int kHeadByteSeconds = 1;     ///< between two bytes of a head
inline constexpr int kBodyLineSeconds = 5;     ///< for a line of an upload body
inline constexpr int kBodyReadSeconds = 15;    ///< for the body of a fixed-size request
inline constexpr int kFileSliceSeconds = 60;   ///< for the start of a file slice
inline constexpr int kReplyWriteSeconds = 60;  ///< for writing a reply

/// After a refusal the server reads and drops what the sender still writes, so the refusal is
/// not lost to a reset: until the sender closes, pauses this long, or these limits are reached.
inline constexpr int kRefusalDrainIdleMs = 2000;
inline constexpr int kRefusalDrainTotalMs = 10000;
inline constexpr uint64_t kRefusalDrainBytes = 64u * 1024 * 1024;

/// A received file is read in slices of at most this many bytes.
inline constexpr size_t kReceiveSliceBytes = 51200;

/// A header number: optional blanks and sign, then leading digits (saturating at the 64-bit
/// range); no digits give 0.
int64_t ParseHeaderNumber(std::string_view text);

/// The file part header of an upload as one matched form.
struct FilePartHeader {
    std::string name;         ///< form field name
    std::string fileName;     ///< file name as sent (GB18030 bytes)
    std::string contentType;  ///< content type
    std::string length;       ///< Content-Length text as sent
};

/// Matches the three header lines of a part (each with its CR LF) against the file part form
/// "Content-Disposition: form-data; name="{X}"; filename="{X}"\r\nContent-Type: {X}\r\n
/// Content-Length: {X}\r\n"; nothing when they do not match.
std::optional<FilePartHeader> MatchFilePartHeader(std::string_view lines);

/// The closing delimiter of an upload body: CR LF, "--", the boundary, "--".
std::string ClosingDelimiter(std::string_view boundary);

/// The place a received file goes below the sender's folder, as a relative UTF-8 path with "/"
/// separators. A name that starts at a root ("\\", "/", or a drive letter and colon) keeps only
/// its last component; otherwise every empty, "." and ".." component is dropped, and "\" and
/// "/" both separate. Empty when no safe component is left.
std::string SafeRelativeName(std::string_view utf8Name);

}  // namespace zv::transfer
