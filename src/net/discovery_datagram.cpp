/*
 * Encodes and parses a small discovery datagram. It holds four magic bytes, a version and a kind,
 * then port, user id and instance in big-endian order, then a name length byte and the name.
 * EncodeDiscovery keeps the name clean and within the size limit, or sends it empty.
 * ParseDiscovery checks magic, version, kind, lengths and field ranges, and returns nothing for a
 * datagram that fails any of them.
 */
#include "net/discovery_datagram.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "base/encoding.h"

namespace zv::net {
namespace {

constexpr uint8_t kMagic[4] = {'z', 'v', 'L', 'D'};
constexpr uint32_t kMaxUserId = 2147483647;

// Writes the low bytes of value, most significant first: PutBig(out, 8080, 2) appends 0x1F, 0x90.
void PutBig(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

// The inverse of PutBig. The caller must have checked that offset + count bytes exist.
uint32_t GetBig(std::span<const uint8_t> bytes, size_t offset, int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        value = (value << 8) | bytes[offset + static_cast<size_t>(i)];
    }
    return value;
}

// Clean UTF-8: well formed and free of control characters (all of them are single bytes).
bool IsCleanName(std::string_view name) {
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // Control bytes are rejected before the UTF-8 check, and an empty name passes.
        if (byte < 0x20 || byte == 0x7F) {
            return false;
        }
    }
    return base::IsValidUtf8(name);
}

// The longest prefix of a clean name that fits the limit without splitting a character.
std::string_view FittingName(std::string_view name) {
    // A name that is not clean is sent empty rather than failing the encode.
    if (!IsCleanName(name)) {
        return {};
    }
    size_t end = std::min(name.size(), kDiscoveryNameBytes);
    // If the cut lands on a continuation byte (10xxxxxx), it moves back to the start of that
    // character. A character that straddles the limit is dropped whole, and the result stays valid
    // UTF-8.
    while (end > 0 && end < name.size() && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) {
        --end;
    }
    return name.substr(0, end);
}

}  // namespace

std::vector<uint8_t> EncodeDiscovery(const DiscoveryDatagram& datagram) {
    const std::string_view name = FittingName(datagram.name);
    std::vector<uint8_t> out(std::begin(kMagic), std::end(kMagic));
    out.reserve(kDiscoveryHeadBytes + name.size());
    out.push_back(kDiscoveryVersion);
    out.push_back(static_cast<uint8_t>(datagram.kind));
    PutBig(out, datagram.port, 2);
    PutBig(out, datagram.userId, 4);
    PutBig(out, datagram.instance, 4);
    out.push_back(static_cast<uint8_t>(name.size()));
    out.insert(out.end(), name.begin(), name.end());
    return out;
}

std::optional<DiscoveryDatagram> ParseDiscovery(std::span<const uint8_t> bytes) {
    if (bytes.size() < kDiscoveryHeadBytes ||
        !std::equal(std::begin(kMagic), std::end(kMagic), bytes.begin())) {
        return std::nullopt;
    }
    const uint8_t version = bytes[4];
    const uint8_t kind = bytes[5];
    const size_t nameBytes = bytes[16];
    // Version 0 and kinds outside 1 to 3 are refused. A datagram of this version must end exactly
    // at the name, while another nonzero version may carry trailing bytes, which are ignored.
    if (version == 0 || kind < 1 || kind > 3 || nameBytes > kDiscoveryNameBytes ||
        bytes.size() < kDiscoveryHeadBytes + nameBytes ||
        (version == kDiscoveryVersion && bytes.size() != kDiscoveryHeadBytes + nameBytes)) {
        return std::nullopt;
    }
    DiscoveryDatagram datagram;
    datagram.kind = static_cast<DiscoveryKind>(kind);
    datagram.port = static_cast<uint16_t>(GetBig(bytes, 6, 2));
    datagram.userId = GetBig(bytes, 8, 4);
    datagram.instance = GetBig(bytes, 12, 4);
    datagram.name.assign(reinterpret_cast<const char*>(bytes.data() + kDiscoveryHeadBytes),
                         nameBytes);
    // A zero port, a zero user id, a user id above 2147483647 or an unclean name rejects the
    // datagram.
    if (datagram.port == 0 || datagram.userId == 0 || datagram.userId > kMaxUserId ||
        !IsCleanName(datagram.name)) {
        return std::nullopt;
    }
    return datagram;
}

}  // namespace zv::net
