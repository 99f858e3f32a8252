#pragma once

#include <cstdint>
#include <functional>

#include "platform/service.h"

namespace zv::platform {

/// Modifier bits of a hotkey, with the Windows values.
inline constexpr unsigned kModAlt = 0x1;
inline constexpr unsigned kModControl = 0x2;
inline constexpr unsigned kModShift = 0x4;
inline constexpr unsigned kModWin = 0x8;

/// System-wide hotkeys, each under an identifier. The pressed identifier is reported through
/// the handler on the main thread. The default has no desktop: every registration fails.
class HotkeyService {
public:
    virtual ~HotkeyService() = default;
    /// Registers (or replaces) hotkey `id`: the modifiers and a Windows virtual-key code; false
    /// when the desktop refuses it (another program holds it, no display, unknown key).
    virtual bool Register(int id, unsigned modifiers, unsigned virtualKey) = 0;
    /// Releases hotkey `id`; false when it was not registered.
    virtual bool Unregister(int id) = 0;
    /// Sets what a press of a registered hotkey calls (main thread).
    virtual void SetHandler(std::function<void(int id)> handler) = 0;
};

/// The installed hotkey service.
inline HotkeyService& Hotkeys() {
    return ServiceSeam<HotkeyService>::Get();
}

}  // namespace zv::platform
