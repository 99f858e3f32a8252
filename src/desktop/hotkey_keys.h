#pragma once

// How a Windows hotkey (virtual-key code and modifier bits) reads on X11, without X headers:
// keysyms and modifier masks are the protocol's numbers.

#include <cstdint>

namespace zv::desktop {

/// The X keysym of a Windows virtual-key code: digits, letters, F1-F24, the number pad and a
/// few named keys; 0 for codes that name no key we can grab.
uint32_t KeysymOfVirtualKey(unsigned virtualKey);

/// The X modifier mask of Windows modifier bits (Alt → Mod1, Ctrl → Control, Shift → Shift,
/// Win → Mod4).
unsigned X11ModifiersOf(unsigned windowsModifiers);

/// The X modifier bits a hotkey ignores (Caps Lock, Num Lock): grabbed in every combination.
inline constexpr unsigned kX11LockMask = 1u << 1;     // LockMask
inline constexpr unsigned kX11NumLockMask = 1u << 4;  // Mod2Mask

}  // namespace zv::desktop
