/*
 * Checks the fixed binary records sent over the pipe. PipeHeader encodes to 20 little-endian bytes
 * and decodes back, refusing shorter input, and a default MenuConfig encodes as only its size with
 * everything else zero.
 */
#include "pipe/pipe_header.h"

#include <gtest/gtest.h>

namespace zv::pipe {
namespace {

TEST(PipeHeader, TwentyLittleEndianBytes) {
    const PipeHeader header{90000000, 0, 0x0102, 0, 1};
    const auto bytes = header.Encode();
    const std::string wire(bytes.begin(), bytes.end());
    EXPECT_EQ(wire, std::string("\x80\x4A\x5D\x05\0\0\0\0\x02\x01\0\0\0\0\0\0\x01\0\0\0", 20));
    const auto decoded = PipeHeader::Decode(wire);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->command, 90000000u);
    EXPECT_EQ(decoded->length, 0x0102u);
    EXPECT_EQ(decoded->control, 1u);
    // One byte short of the full 20 makes Decode return nothing.
    EXPECT_FALSE(PipeHeader::Decode(wire.substr(0, 19)));
}

TEST(MenuConfig, NewRecordIsSizeOnly) {
    const auto bytes = MenuConfig{}.Encode();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
              std::string("\x14\0\0\0", 4) + std::string(16, '\0'));
    const auto config =
        MenuConfig::Decode(std::string(MenuConfig{20, 0x81, 7}.Encode().data(), 20));
    ASSERT_TRUE(config);
    EXPECT_EQ(config->menuFlags, 0x81u);
    EXPECT_EQ(config->maxSubEachMenu, 7);
}

}  // namespace
}  // namespace zv::pipe
