#include "base/encoding.h"

#include <gtest/gtest.h>

namespace zv::base {
namespace {

TEST(Encoding, GbkRoundTrips) {
    struct Case {
        std::string utf8;
        std::string gbk;
    };
    const Case cases[] = {
        {"", ""},
        {"abc|/tmp/x y", "abc|/tmp/x y"},
        {"泽维", "\xD4\xF3\xCE\xAC"},
        {"提示", "\xCC\xE1\xCA\xBE"},
        {"a中b",
         "a\xD6\xD0"
         "b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8ToGbk(c.utf8), c.gbk) << c.utf8;
        EXPECT_EQ(GbkToUtf8(c.gbk), c.utf8) << c.utf8;
    }
}

TEST(Encoding, UnmappableCharactersBecomeQuestionMarks) {
    // An emoji and a Thai letter have no GBK form; broken UTF-8 and broken GBK become "?" too.
    EXPECT_EQ(Utf8ToGbk("a\xF0\x9F\x98\x80"
                        "b"),
              "a?b");
    EXPECT_EQ(Utf8ToGbk("\xE0\xB8\x81中"), "?\xD6\xD0");
    EXPECT_EQ(Utf8ToGbk("x\xFFy"), "x?y");
    EXPECT_EQ(Utf8ToGbk("x\xE4\xB8"), "x?");
    EXPECT_EQ(GbkToUtf8("a\xD6"), "a?");
    EXPECT_EQ(GbkToUtf8("\xFF"
                        "b"),
              "?b");
}

TEST(Encoding, Utf8Validity) {
    EXPECT_TRUE(IsValidUtf8(""));
    EXPECT_TRUE(IsValidUtf8("plain ascii"));
    EXPECT_TRUE(IsValidUtf8("泽维 \xF0\x9F\x98\x80"));
    EXPECT_FALSE(IsValidUtf8("\xD4\xF3\xCE\xAC"));  // GBK bytes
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
