#include "base/md5_text.h"

#include <gtest/gtest.h>

namespace zv::base {
namespace {

TEST(Md5Text, WordsWithoutLeadingZeros) {
    // The empty input's second word 0x04b2008f loses its leading zero: 31 characters.
    EXPECT_EQ(Md5TextOf(""), "d98c1dd44b2008f980980e97e42f8ec");
    EXPECT_EQ(Md5TextOf("abc"), "98500190b04fd23c7d3f96d6727fe128");
}

TEST(Md5Text, ZeroWordIsOneDigit) {
    std::array<uint8_t, 16> digest{};
    digest[4] = 0x01;
    EXPECT_EQ(Md5Text(digest), "0100");
}

}  // namespace
}  // namespace zv::base
