// How Windows hotkeys read as X11 key grabs.
#include "desktop/hotkey_keys.h"

#include <gtest/gtest.h>

#include "platform/hotkeys.h"

namespace zv::desktop {
namespace {

TEST(HotkeyKeysTest, VirtualKeysToKeysyms) {
    const struct {
        unsigned vk;
        uint32_t keysym;
    } cases[] = {
        {'Q', 'q'},     {'A', 'a'},     {'Z', 'z'},     {'0', '0'},     {'9', '9'},
        {0x70, 0xFFBE},  // F1
        {0x87, 0xFFD5},  // F24
        {'q', 0xFFBF},   // lower-case q is VK_F2: the character is the code, as given
        {'a', 0xFFB1},   // VK_NUMPAD1
        {0x20, 0x20},   {0x0D, 0xFF0D}, {0x1B, 0xFF1B}, {0x09, 0xFF09}, {0x08, 0xFF08},
        {0, 0},         {'@', 0},       {0xE9, 0},      {0x4E2D, 0},  // no key
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KeysymOfVirtualKey(c.vk), c.keysym) << std::hex << c.vk;
    }
}

TEST(HotkeyKeysTest, ModifiersToX11Masks) {
    using namespace platform;
    const struct {
        unsigned windows;
        unsigned x11;
    } cases[] = {
        {0, 0},
        {kModControl, 0x4},
        {kModWin, 0x40},
        {kModAlt | kModControl, 0x8 | 0x4},
        {kModShift | kModAlt | kModControl | kModWin, 0x1 | 0x8 | 0x4 | 0x40},
        {0x10, 0},  // MOD_NOREPEAT and other bits grab nothing extra
    };
    for (const auto& c : cases) {
        EXPECT_EQ(X11ModifiersOf(c.windows), c.x11) << c.windows;
    }
}

}  // namespace
}  // namespace zv::desktop
