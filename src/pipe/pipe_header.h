#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zv::pipe {

/// Command code of a message that carries a command line or a file selection for the page.
inline constexpr uint32_t kCommandSendFiles = 90000000;

/// The 20-byte head of every message on the send pipe (little-endian, no gaps).
struct PipeHeader {
    uint32_t command = 0;
    uint32_t reserved1 = 0;
    uint32_t length = 0;  ///< body bytes that follow
    uint32_t reserved2 = 0;
    uint32_t control = 0;  ///< 0: text message; non-zero: window command

    static constexpr size_t kSize = 20;

    /// The wire form.
    std::array<char, kSize> Encode() const;
    /// Reads the wire form; nothing when fewer than 20 bytes are given.
    static std::optional<PipeHeader> Decode(std::string_view bytes);
};

/// The 20-byte menu configuration record sent after the menu text on the menu pipe.
struct MenuConfig {
    uint32_t size = 20;
    uint32_t menuFlags = 0;  ///< bits 0-7: isGeren, isBumen, isGongshi, isQunfa, isTongshi,
                             ///< isGuilei, isTaobao, isConfirem
    uint8_t maxSubEachMenu = 0;

    static constexpr size_t kSize = 20;

    /// The wire form (unused bytes zero).
    std::array<char, kSize> Encode() const;
    /// Reads the wire form; nothing when fewer than 20 bytes are given.
    static std::optional<MenuConfig> Decode(std::string_view bytes);
};

}  // namespace zv::pipe
