// IHostInfo: the system-wide hotkeys, registered for the main window of the app state.
#include <string>

#include "platform/hotkeys.h"
#include "script/host_info.h"
#include "script/hotkey_ids.h"
#include "settings/fts_option.h"

namespace zv::script {
namespace {

using platform::Hotkeys;
using platform::kModAlt;
using platform::kModControl;
using platform::kModWin;

// The virtual-key code of a letter text: its first character's code (so upper-case letters and
// digits name their keys); 0 for an empty text.
unsigned VirtualKeyOf(const std::string& letter) {
    if (letter.empty()) {
        return 0;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(letter.data());
    if (bytes[0] < 0x80 || letter.size() < 2) {
        return bytes[0];
    }
    // A character beyond ASCII: its code point, which names no key.
    unsigned code = bytes[0] & 0x1F;
    for (size_t i = 1; i < letter.size() && (bytes[i] & 0xC0) == 0x80; ++i) {
        code = (code << 6) | (bytes[i] & 0x3F);
    }
    return code;
}

bool RegisterLetter(int id, unsigned modifiers, const std::string& letter) {
    return !letter.empty() && Hotkeys().Register(id, modifiers, VirtualKeyOf(letter));
}

std::string LetterOrDefault(const settings::CFtsOption& options, std::string_view key,
                            std::string_view fallback) {
    std::string letter = options.ReadText("dll", key);
    return letter.empty() ? std::string(fallback) : letter;
}

}  // namespace

bool CHostInfo::HasNotifyWindow() const {
    AppState* state = FindAppState(appState_);
    return state != nullptr && state->window != nullptr;
}

// Registration at binding time: failures are not reported, as for the other registrations.
void CHostInfo::RegisterHotkeysFromSettings() {
    if (!HasNotifyWindow()) {
        return;
    }
    const std::string main = LetterOrDefault(options_, "HotKey", "Q");
    const std::string screen = LetterOrDefault(options_, "HotKeyCS", "S");
    const std::string web = LetterOrDefault(options_, "HotKeyWB", "B");
    RegisterLetter(hotkey::kToggleWindow, kModControl, main);
    RegisterLetter(hotkey::kScreenToolWin, kModWin, screen);
    RegisterLetter(hotkey::kScreenToolCtrlAlt, kModAlt | kModControl, screen);
    RegisterLetter(hotkey::kWebTool, kModAlt | kModControl, web);
}

// Ctrl + the first character of sKey shows and hides the window; a text sOldKey releases the
// old one first. True when registered or when sKey is empty; false when the registration
// failed or there is no main window.
Variant CHostInfo::SetHotKey(const CallArgs& args) {
    if (!HasNotifyWindow()) {
        return Variant::Boolean(false);
    }
    if (args[1].IsText()) {
        Hotkeys().Unregister(hotkey::kToggleWindow);
    }
    const std::string& key = args.Text(0);
    return Variant::Boolean(key.empty() || RegisterLetter(hotkey::kToggleWindow, kModControl, key));
}

// Super and Ctrl+Alt with the first character of sKey start the screen tool. True whenever
// there is a main window.
Variant CHostInfo::SetHotKeyCScreen(const CallArgs& args) {
    if (!HasNotifyWindow()) {
        return Variant::Boolean(false);
    }
    if (args[1].IsText()) {
        Hotkeys().Unregister(hotkey::kScreenToolWin);
        Hotkeys().Unregister(hotkey::kScreenToolCtrlAlt);
    }
    RegisterLetter(hotkey::kScreenToolWin, kModWin, args.Text(0));
    RegisterLetter(hotkey::kScreenToolCtrlAlt, kModAlt | kModControl, args.Text(0));
    return Variant::Boolean(true);
}

// Ctrl+Alt with the first character of sKey starts the web tool. True whenever there is a main
// window.
Variant CHostInfo::SetHotKeyWB(const CallArgs& args) {
    if (!HasNotifyWindow()) {
        return Variant::Boolean(false);
    }
    if (args[1].IsText()) {
        Hotkeys().Unregister(hotkey::kWebTool);
    }
    RegisterLetter(hotkey::kWebTool, kModAlt | kModControl, args.Text(0));
    return Variant::Boolean(true);
}

}  // namespace zv::script
