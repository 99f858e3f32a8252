/*
 * Decisions for the main window kept apart from its widgets: the title text, what the script's
 * answer to quitting means, whether a toggle shows the window, which kind of drop a drag's targets
 * offer, the joined paths of dropped files, and GDK modifier bits turned into key-state bits. Each
 * function works only from its arguments (and the version text), so each can be tested alone.
 */
#include "host/window/window_rules.h"
#include "base/product_version.h"

#include <glib.h>

#include <algorithm>

namespace zv::host {
namespace {

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// At most `limit` characters of a UTF-8 text.
std::string CutCharacters(const std::string& text, size_t limit) {
    // Counts and cuts by characters, not bytes, so a multi-byte character is never split; the
    // pointer marks the byte where character `limit` starts.
    if (g_utf8_strlen(text.c_str(), -1) <= static_cast<glong>(limit)) {
        return text;
    }
    const char* end = g_utf8_offset_to_pointer(text.c_str(), static_cast<glong>(limit));
    return std::string(text.c_str(), end);
}

}  // namespace

std::string BuildWindowTitle(std::string_view settingsTitle, std::string_view companyName) {
    std::string title(settingsTitle);
    // kNotLoggedIn is appended before the substitutions, so any placeholders in it are filled too.
    title.append(" ").append(kNotLoggedIn);
    ReplaceAll(title, "{0}", companyName);
    ReplaceAll(title, "{1}", base::VersionText());
    return title;
}

QuitDecision DecideQuit(const std::optional<script::Variant>& answer) {
    QuitDecision decision;
    // With no answer, the decision stays as default-constructed.
    if (!answer) {
        return decision;
    }
    switch (answer->type()) {
        case script::VT_BSTR:
            decision.question = answer->TextValue();
            break;
        case script::VT_I4:
            // Integer 0 hides to the tray and -1 hides; any other integer keeps the default
            // action.
            if (answer->IntegerValue() == 0) {
                decision.action = QuitDecision::Action::HideToTray;
            } else if (answer->IntegerValue() == -1) {
                decision.action = QuitDecision::Action::Hide;
            }
            break;
        case script::VT_BOOL:
            // Only false changes the action, to Nothing; true keeps the default.
            if (answer->IntegerValue() == 0) {
                decision.action = QuitDecision::Action::Nothing;
            }
            break;
        default:
            break;
    }
    return decision;
}

bool ToggleShows(bool minimized, bool hidden, bool active, uint32_t nowTick,
                 uint32_t lastActivationTick) {
    // Unsigned subtraction stays right across tick wraparound: a tick of 100 after 4294967200
    // gives 196. An inactive window that was activated at most 500 ticks ago does not count as
    // needing to be shown.
    return minimized || hidden || (!active && nowTick - lastActivationTick > 500);
}

int DropKindOfTargets(const std::vector<std::string>& targets) {
    auto has = [&](std::string_view name) {
        return std::find(targets.begin(), targets.end(), name) != targets.end();
    };
    // A URI list wins over any text targets offered with it.
    if (has("text/uri-list")) {
        return 1;
    }
    for (std::string_view text :
         {"text/plain", "text/plain;charset=utf-8", "UTF8_STRING", "STRING", "TEXT"}) {
        if (has(text)) {
            return 2;
        }
    }
    return 0;
}

std::string JoinDroppedFiles(const std::vector<std::string>& uris) {
    std::string joined;
    bool first = true;
    for (const std::string& uri : uris) {
        // A URI that gives no local file name is skipped without a separator; each path is cut to
        // 520 characters.
        g_autofree char* path = g_filename_from_uri(uri.c_str(), nullptr, nullptr);
        if (path == nullptr) {
            continue;
        }
        if (!first) {
            joined += '|';
        }
        joined += CutCharacters(path, 520);
        first = false;
    }
    return joined;
}

uint32_t KeyStateOf(unsigned gdkModifiers) {
    // GDK bits: shift 1<<0, control 1<<2, mod1 (alt) 1<<3, button1..3 1<<8..1<<10.
    uint32_t state = 0;
    // Example: Ctrl with the left button held, 1<<2 | 1<<8 = 0x104, gives 0x08 | 0x01 = 0x09.
    if (gdkModifiers & (1u << 8)) {
        state |= 0x01;  // MK_LBUTTON
    }
    if (gdkModifiers & (1u << 10)) {
        state |= 0x02;  // MK_RBUTTON
    }
    if (gdkModifiers & (1u << 0)) {
        state |= 0x04;  // MK_SHIFT
    }
    if (gdkModifiers & (1u << 2)) {
        state |= 0x08;  // MK_CONTROL
    }
    if (gdkModifiers & (1u << 9)) {
        state |= 0x10;  // MK_MBUTTON
    }
    if (gdkModifiers & (1u << 3)) {
        state |= 0x20;  // MK_ALT
    }
    return state;
}

}  // namespace zv::host
