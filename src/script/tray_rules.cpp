/*
 * Turns the page's answers and the hotkey letter into the tray tip and menu, bounds a tip by
 * characters rather than bytes, and maps a chosen menu command to the message posted to the main
 * window; every function here is stateless.
 */
#include "script/tray_rules.h"

namespace zv::script {

std::string TrayHotkeyLetter(std::string_view settingsValue) {
    return settingsValue.empty() ? std::string("Q") : std::string(settingsValue);
}

std::string WithHotkeyLetter(std::string_view text, std::string_view letter) {
    std::string out;
    constexpr std::string_view kMark = "{0}";
    size_t from = 0;
    // Scans text, not the output, so a letter containing "{0}" is not replaced again; "Ctrl+{0}"
    // with "Q" gives "Ctrl+Q".
    for (size_t at = text.find(kMark); at != std::string_view::npos; at = text.find(kMark, from)) {
        out.append(text.substr(from, at - from)).append(letter);
        from = at + kMark.size();
    }
    out.append(text.substr(from));
    return out;
}

std::string TrayTipFromAnswer(const PageAnswer& answer, std::string_view letter) {
    // No answer gives an empty tip.
    if (!answer) {
        return {};
    }
    if (answer->type() == VT_I4) {
        return std::string(kTrayInitialTip) + "（快捷键:Ctrl+" + std::string(letter) + "）";
    }
    if (answer->IsText()) {
        return WithHotkeyLetter(answer->TextValue(), letter);
    }
    return {};
}

std::string CutTrayTip(std::string_view tip) {
    constexpr size_t kMaxCharacters = 63;
    size_t characters = 0;
    // The counter rises only on lead bytes, so the cut falls at the 64th character's lead byte: a
    // 70-letter ASCII tip keeps 63 bytes.
    for (size_t i = 0; i < tip.size(); ++i) {
        // A UTF-8 lead byte starts a character; continuation bytes belong to the one before.
        if ((static_cast<unsigned char>(tip[i]) & 0xC0) != 0x80 && characters++ == kMaxCharacters) {
            return std::string(tip.substr(0, i));
        }
    }
    return std::string(tip);
}

std::vector<platform::TrayMenuItem> PrepareTrayMenu(const std::function<PageAnswer(int)>& getTxt,
                                                    std::string_view letter) {
    std::vector<platform::TrayMenuItem> menu = {
        {kTrayCommandSettings, "设置面板", false},       {kTrayCommandShow, "显示窗口", false},
        {kTrayCommandLeaveCompany, "退出公司网", false}, {0, "", true},
        {kTrayCommandQuit, "退出voZida", false},
    };
    // A null getTxt acts like a page that answers nothing.
    const auto ask = [&getTxt](int position) -> PageAnswer {
        return getTxt ? getTxt(position) : std::nullopt;
    };
    // Position 4 is only ever renamed.
    if (PageAnswer answer = ask(4); answer && answer->IsText()) {
        menu[4].text = answer->TextValue();
    }
    // High to low, so erasing position 2 leaves positions 1 and 0 in place; an empty text deletes
    // the entry instead of renaming it.
    for (int position : {2, 1, 0}) {
        PageAnswer answer = ask(position);
        if (!answer || !answer->IsText()) {
            continue;
        }
        std::string text = answer->TextValue();
        if (position == 1) {
            text = WithHotkeyLetter(text, letter);
        }
        if (text.empty()) {
            menu.erase(menu.begin() + position);
        } else {
            menu[position].text = std::move(text);
        }
    }
    return menu;
}

// Any other command, such as the separator's 0, posts nothing.
TrayPost TrayMenuPost(int command) {
    switch (command) {
        case kTrayCommandQuit:
            return {6628, 1, 1};
        case kTrayCommandShow:
            return {6627, 0, 0};
        case kTrayCommandSettings:
            return {6626, 0, 0};
        case kTrayCommandLeaveCompany:
            return {6631, 0, 0};
        default:
            return {};
    }
}

}  // namespace zv::script
