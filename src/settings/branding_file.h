#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zv::settings {

/// The three fields of a branding file, as stored (GB18030 text, edition as decimal text).
struct BrandingFields {
    std::string company;  ///< GB18030
    std::string edition;  ///< decimal text
    std::string title;    ///< GB18030
};

/// Outcome of reading a branding file.
enum class BrandingStatus { Missing, Corrupt, NoSeparator, Read };

/// The branding file's private storage form: the 8-byte magic "ZVBRAND1", the payload length
/// (u32, little-endian), a checksum of the clear payload (u32 FNV-1a, little-endian), then the
/// payload "company|edition|title" scrambled with a fixed key stream. Returns Read with the
/// fields, Missing when the file does not exist, Corrupt for a short or damaged file, and
/// NoSeparator when the payload lacks the two "|".
BrandingStatus ReadBrandingFile(const std::string& path, BrandingFields& fields);

/// Encodes fields in the storage form (for packagers and tests).
std::string EncodeBrandingFile(const BrandingFields& fields);

/// Encodes a raw payload in the storage form.
std::string EncodeBrandingPayload(std::string_view payload);

/// Writes a branding file from UTF-8 company name, edition number and UTF-8 title.
bool WriteBrandingFile(const std::string& path, std::string_view company, int edition,
                       std::string_view title);

}  // namespace zv::settings
