// The fixed bytes of the LAN protocol and the rules that turn wire texts into values.
#include "transfer/wire_protocol.h"

#include <gtest/gtest.h>

namespace zv::transfer {
namespace {

// Both replies carry the same one-byte body "1". Only the Content-Length digit differs, so the
// refusal declares 0 yet still sends that byte.
TEST(WireProtocol, TheTwoRepliesAre39BytesAndDifferOnlyInTheDeclaredLength) {
    EXPECT_EQ(kSuccessReply.size(), 39u);
    EXPECT_EQ(kRefusalReply.size(), 39u);
    EXPECT_EQ(kSuccessReply, "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n1");
    EXPECT_EQ(kRefusalReply, "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n1");
}

// Leading spaces are skipped and a sign is read. Digits stop at the first other character. Empty
// or non-numeric text gives 0, and values out of range are held at INT64_MAX or INT64_MIN instead
// of wrapping.
TEST(WireProtocol, HeaderNumbersTakeLeadingDigits) {
    const std::pair<const char*, int64_t> cases[] = {
        {"", 0},
        {"123", 123},
        {" 42x", 42},
        {"-7", -7},
        {"abc", 0},
        {"+5", 5},
        {"9223372036854775807", INT64_MAX},
        {"99999999999999999999", INT64_MAX},
        {"-99999999999999999999", INT64_MIN},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(ParseHeaderNumber(text), value) << text;
    }
}

// Only three lines in this exact order match: a disposition with name and filename, then
// Content-Type, then Content-Length, spelled exactly so. The length stays text ("3"), and the
// filename keeps its backslashes.
TEST(WireProtocol, TheFilePartHeaderMatchesOnlyItsExactForm) {
    const auto part = MatchFilePartHeader(
        "Content-Disposition: form-data; name=\"fd\"; filename=\"C:\\x\\y.bin\"\r\n"
        "Content-Type: application/octet-stream\r\nContent-Length: 3\r\n");
    ASSERT_TRUE(part);
    EXPECT_EQ(part->name, "fd");
    EXPECT_EQ(part->fileName, "C:\\x\\y.bin");
    EXPECT_EQ(part->contentType, "application/octet-stream");
    EXPECT_EQ(part->length, "3");
    const char* plain[] = {
        // A plain field: disposition, empty line, value.
        "Content-Disposition: form-data; name=\"si\"\r\n\r\n12\r\n",
        // Lines in another order.
        "Content-Disposition: form-data; name=\"fd\"; filename=\"a\"\r\nContent-Length: 3\r\n"
        "Content-Type: x\r\n",
        // A different spelling.
        "content-disposition: form-data; name=\"fd\"; filename=\"a\"\r\nContent-Type: x\r\n"
        "Content-Length: 3\r\n",
    };
    for (const char* lines : plain) {
        EXPECT_FALSE(MatchFilePartHeader(lines)) << lines;
    }
}

// Two CRLF bytes, two dashes before the boundary and two after: "--abc" becomes "\r\n----abc--", 5
// + 6 bytes.
TEST(WireProtocol, TheClosingDelimiterIsTheBoundaryPlusSixBytes) {
    EXPECT_EQ(ClosingDelimiter("--abc"), "\r\n----abc--");
    EXPECT_EQ(ClosingDelimiter("--0123456789abcdef").size(), 18u + 6u);
}

// Drive prefixes, leading slashes or backslashes, "." and ".." parts are dropped, not resolved.
// "a\..\..\b\c.txt" keeps "a" and gives "a/b/c.txt". Backslashes become slashes. A name that
// reduces to nothing, or holds a NUL byte, gives an empty result.
TEST(WireProtocol, ReceivedNamesNeverLeaveTheFolder) {
    const std::pair<const char*, const char*> cases[] = {
        {"report.doc", "report.doc"},
        {"C:\\Users\\a\\report.doc", "report.doc"},
        {"\\\\server\\share\\r.doc", "r.doc"},
        {"/home/a/r.doc", "r.doc"},
        {"/etc/x", "x"},
        {"..\\..\\x", "x"},
        {"../../x", "x"},
        {"a\\..\\..\\b\\c.txt", "a/b/c.txt"},
        {"sub/./file", "sub/file"},
        {"C:", ""},
        {"..", ""},
        {"\\\\", ""},
        {"", ""},
    };
    for (const auto& [wire, safe] : cases) {
        EXPECT_EQ(SafeRelativeName(wire), safe) << wire;
    }
    EXPECT_EQ(SafeRelativeName(std::string_view("a\0b", 3)), "");
}

}  // namespace
}  // namespace zv::transfer
