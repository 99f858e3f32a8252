/*
 * Reads and writes the branding file: a 16-byte header of magic, length and checksum, followed by
 * the scrambled payload. Reading checks the size limits, the magic and the length, then the
 * checksum of the unscrambled payload, before splitting it at the first two '|'. Writing builds
 * the same header and scrambles the payload, so ReadBrandingFile decodes what
 * EncodeBrandingPayload produces.
 */
#include "settings/branding_file.h"

#include <cstdint>

#include "base/encoding.h"
#include "base/little_endian.h"
#include "platform/file_system.h"

namespace zv::settings {
namespace {

constexpr std::string_view kMagic = "ZVBRAND1";
constexpr size_t kHeaderSize = 16;
// A file longer than 16 + 65536 bytes is rejected as Corrupt before any decoding.
constexpr size_t kMaxPayload = 64 * 1024;

uint32_t Checksum(std::string_view bytes) {
    uint32_t hash = 2166136261u;
    for (const char c : bytes) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    return hash;
}

// The key stream is symmetric: scrambling twice gives the clear text back.
std::string Scramble(std::string_view bytes) {
    std::string out(bytes);
    uint32_t state = 0x5A56u;
    for (char& c : out) {
        // Each byte is masked with bits 16 to 23 of the state after one step, so any text of a
        // given length meets the same stream.
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(static_cast<unsigned char>(c) ^
                              static_cast<unsigned char>(state >> 16));
    }
    return out;
}

}  // namespace

BrandingStatus ReadBrandingFile(const std::string& path, BrandingFields& fields) {
    if (platform::GetFileKind(path) == platform::FileKind::Missing) {
        return BrandingStatus::Missing;
    }
    std::string bytes;
    if (!platform::ReadFileBytes(path, bytes) || bytes.size() < kHeaderSize ||
        bytes.size() > kHeaderSize + kMaxPayload || bytes.compare(0, kMagic.size(), kMagic) != 0) {
        return BrandingStatus::Corrupt;
    }
    const std::string_view view(bytes);
    // The length stored at bytes 8 to 11 must equal the actual payload size, so a truncated or
    // padded file fails here.
    const uint32_t length = base::LoadU32Le(view.substr(8, 4));
    if (length != bytes.size() - kHeaderSize) {
        return BrandingStatus::Corrupt;
    }
    const std::string payload = Scramble(view.substr(kHeaderSize));
    if (Checksum(payload) != base::LoadU32Le(view.substr(12, 4))) {
        return BrandingStatus::Corrupt;
    }
    const size_t first = payload.find('|');
    // The second search starts after the first '|', so "a||b" gives an empty edition. Any further
    // '|' stays inside the title.
    const size_t second = first == std::string::npos ? first : payload.find('|', first + 1);
    if (second == std::string::npos) {
        return BrandingStatus::NoSeparator;
    }
    fields.company = payload.substr(0, first);
    fields.edition = payload.substr(first + 1, second - first - 1);
    fields.title = payload.substr(second + 1);
    return BrandingStatus::Read;
}

std::string EncodeBrandingFile(const BrandingFields& fields) {
    return EncodeBrandingPayload(fields.company + "|" + fields.edition + "|" + fields.title);
}

std::string EncodeBrandingPayload(std::string_view payload) {
    std::string out(kMagic);
    // The header is exactly 16 bytes: 8 of magic, then the two 4-byte fields.
    base::AppendU32Le(out, static_cast<uint32_t>(payload.size()));
    base::AppendU32Le(out, Checksum(payload));
    out += Scramble(payload);
    return out;
}

bool WriteBrandingFile(const std::string& path, std::string_view company, int edition,
                       std::string_view title) {
    const BrandingFields fields{base::Utf8ToGb18030(company), std::to_string(edition),
                                base::Utf8ToGb18030(title)};
    return platform::WriteFileAtomically(path, EncodeBrandingFile(fields));
}

}  // namespace zv::settings
