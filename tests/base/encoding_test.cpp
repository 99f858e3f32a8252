#include "base/encoding.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>
#include <vector>

namespace zv::base {
namespace {

TEST(Encoding, Gb18030BytesForEachKindOfCharacter) {
    // Expected bytes as `iconv -f UTF-8 -t GB18030` writes them, except the euro sign: iconv
    // gives A2 E3, the program writes code page 936's single byte 0x80 so that GBK peers read it.
    struct Case {
        std::string utf8;
        std::string gb18030;
    };
    const Case cases[] = {
        {"", ""},
        {"abc|/tmp/x y", "abc|/tmp/x y"},
        {"中文", "\xD6\xD0\xCE\xC4"},
        {"泽维", "\xD4\xF3\xCE\xAC"},
        {"ñ", "\x81\x30\x8A\x39"},
        {"😀", "\x94\x39\xFC\x36"},
        {"€", "\x80"},
        {"a😀ñ中b",
         "a\x94\x39\xFC\x36\x81\x30\x8A\x39\xD6\xD0"
         "b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8ToGb18030(c.utf8), c.gb18030) << c.utf8;
        EXPECT_EQ(Gb18030ToUtf8(c.gb18030), c.utf8) << c.utf8;
    }
    // The euro sign's GB18030 form reads as the euro sign too.
    EXPECT_EQ(Gb18030ToUtf8("\xA2\xE3"), "€");
}

TEST(Encoding, OnlyMalformedBytesBecomeQuestionMarks) {
    struct Case {
        std::string in;
        std::string out;
    };
    const Case toGb18030[] = {
        {"x\xFFy", "x?y"},                     // not UTF-8
        {"x\xE4\xB8", "x?"},                   // cut short
        {"\xE0\xB8\x81", "\x81\x32\xCE\x39"},  // Thai: GBK lacks it, GB18030 has it
    };
    for (const Case& c : toGb18030) {
        EXPECT_EQ(Utf8ToGb18030(c.in), c.out);
    }
    const Case toUtf8[] = {
        {"a\xD6", "a?"},  // lead byte without its trail
        {"\xFF"
         "b",
         "?b"},
        {"\x94\x39\xFC", "?9?"},  // four-byte character cut short: resynchronised
        {"\x81\x30\x8A\x39z", "ñz"},
    };
    for (const Case& c : toUtf8) {
        EXPECT_EQ(Gb18030ToUtf8(c.in), c.out);
    }
}

TEST(Encoding, EveryGbkTextReadsUnchanged) {
    // Every character of the system's GBK table (code page 936 with its single-byte euro sign)
    // decodes to the text GBK gives and encodes back to the same bytes.
    iconv_t gbk = iconv_open("UTF-8", "GBK");
    ASSERT_NE(gbk, reinterpret_cast<iconv_t>(-1));
    auto readAsGbk = [gbk](std::string bytes) -> std::optional<std::string> {
        char out[16];
        char* src = bytes.data();
        size_t srcLeft = bytes.size();
        char* dst = out;
        size_t dstLeft = sizeof out;
        iconv(gbk, nullptr, nullptr, nullptr, nullptr);
        if (iconv(gbk, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1)) {
            return std::nullopt;
        }
        return std::string(out, sizeof out - dstLeft);
    };
    std::vector<std::string> sequences{"\x80"};
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            sequences.push_back({static_cast<char>(lead), static_cast<char>(trail)});
        }
    }
    size_t checked = 0;
    for (const std::string& bytes : sequences) {
        const std::optional<std::string> expected = readAsGbk(bytes);
        if (!expected) {
            continue;  // not a GBK character
        }
        ++checked;
        ASSERT_EQ(Gb18030ToUtf8(bytes), *expected) << std::hex << int(bytes[0] & 0xFF);
        ASSERT_EQ(Utf8ToGb18030(*expected), bytes) << *expected;
    }
    iconv_close(gbk);
    EXPECT_GT(checked, 21000u);
}

TEST(Encoding, Gb18030CutsKeepWholeCharacters) {
    const std::string text =
        "a\xD6\xD0\x94\x39\xFC\x36"
        "b";  // a 中 😀 b
    struct Case {
        size_t maxBytes;
        std::string prefix;
    };
    const Case cases[] = {
        {0, ""},
        {1, "a"},
        {2, "a"},
        {3, "a\xD6\xD0"},
        {6, "a\xD6\xD0"},  // would split the four-byte character
        {7, "a\xD6\xD0\x94\x39\xFC\x36"},
        {100, text},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Gb18030Prefix(text, c.maxBytes), c.prefix) << c.maxBytes;
    }
    EXPECT_EQ(Gb18030CharLength("\x80"), 1u);
    EXPECT_EQ(Gb18030CharLength("\x81\x30\x8A"), 1u);  // an unfinished four-byte sequence
}

TEST(Encoding, Utf8Validity) {
    EXPECT_TRUE(IsValidUtf8(""));
    EXPECT_TRUE(IsValidUtf8("plain ascii"));
    EXPECT_TRUE(IsValidUtf8("泽维 \xF0\x9F\x98\x80"));
    EXPECT_FALSE(IsValidUtf8("\xD4\xF3\xCE\xAC"));  // GB18030 bytes
    EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));          // overlong "/"
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));      // surrogate
    EXPECT_FALSE(IsValidUtf8("\xF4\x90\x80\x80"));  // beyond U+10FFFF
    EXPECT_FALSE(IsValidUtf8("abc\xE4\xB8"));       // cut short
}

TEST(Encoding, Utf8PrefixCountsCodePoints) {
    EXPECT_EQ(Utf8Length("泽维ab"), 4u);
    EXPECT_EQ(Utf8Prefix("泽维ab", 3), "泽维a");
    EXPECT_EQ(Utf8Prefix("ab", 10), "ab");
}

}  // namespace
}  // namespace zv::base
