/*
 * Translates a Windows hotkey into X11 terms: the virtual-key code becomes the keysym to grab and
 * the modifier bits become an X modifier mask, both as plain protocol numbers.
 */
#include "desktop/hotkey_keys.h"

#include "platform/hotkeys.h"

namespace zv::desktop {

uint32_t KeysymOfVirtualKey(unsigned vk) {
    if (vk >= '0' && vk <= '9') {
        return vk;  // XK_0..XK_9
    }
    if (vk >= 'A' && vk <= 'Z') {
        // Letter codes are the upper-case ASCII letters and the grab uses the lower-case keysym,
        // so 'Q' (0x51) gives 0x71.
        return vk - 'A' + 'a';  // XK_a..XK_z: the key, whatever the case
    }
    if (vk >= 0x60 && vk <= 0x69) {
        return 0xFFB0 + (vk - 0x60);  // VK_NUMPAD0.. → XK_KP_0..
    }
    if (vk >= 0x70 && vk <= 0x87) {
        // The 24 codes map onto consecutive keysyms, so VK_F3 (0x72) gives 0xFFBE + 2 = 0xFFC0.
        return 0xFFBE + (vk - 0x70);  // VK_F1..VK_F24 → XK_F1..
    }
    switch (vk) {
        case 0x08:
            return 0xFF08;  // BackSpace
        case 0x09:
            return 0xFF09;  // Tab
        case 0x0D:
            return 0xFF0D;  // Return
        case 0x1B:
            return 0xFF1B;  // Escape
        case 0x20:
            return 0x20;  // space
        default:
            return 0;
    }
}

unsigned X11ModifiersOf(unsigned windowsModifiers) {
    unsigned mask = 0;
    if (windowsModifiers & platform::kModShift)
        mask |= 1u << 0;  // ShiftMask
    if (windowsModifiers & platform::kModControl)
        mask |= 1u << 2;  // ControlMask
    if (windowsModifiers & platform::kModAlt)
        mask |= 1u << 3;  // Mod1Mask
    if (windowsModifiers & platform::kModWin)
        mask |= 1u << 6;  // Mod4Mask
    return mask;
}

}  // namespace zv::desktop
