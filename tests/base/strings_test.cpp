/*
 * Checks ParseDecimal's atoi-like reading (blanks, sign, stop at a non-digit, 0 without digits,
 * clamping to int) and the case-insensitive compare, trailing-slash and split helpers.
 */
#include "base/strings.h"

#include <gtest/gtest.h>

namespace zv::base {
namespace {

TEST(Strings, ParseDecimalLikeAtoi) {
    const std::pair<const char*, int> cases[] = {
        {"8686", 8686},
        {"  -12x", -12},
        {"+7", 7},
        {"abc", 0},
        {"", 0},
        {"99999999999", 2147483647},
        {"-99999999999", -2147483647 - 1},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(ParseDecimal(text), value) << text;
    }
}

TEST(Strings, CaseAndTrailingSlash) {
    EXPECT_TRUE(EqualsIgnoreCase("RegServer", "REGSERVER"));
    EXPECT_FALSE(EqualsIgnoreCase("h", "hh"));
    EXPECT_EQ(WithTrailingSlash("/a/b"), "/a/b/");
    EXPECT_EQ(WithTrailingSlash("/a/"), "/a/");
    EXPECT_EQ(WithTrailingSlash(""), "");
    // Split keeps empty fields, trailing ones included: "a|b||" gives four.
    EXPECT_EQ(Split("a|b||", '|'), (std::vector<std::string>{"a", "b", "", ""}));
}

}  // namespace
}  // namespace zv::base
