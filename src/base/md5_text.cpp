/*
 * Computes an MD5 digest through OpenSSL's one-shot EVP call and renders it in the program's own
 * text form; Md5TextOf chains the two.
 */
#include "base/md5_text.h"

#include <openssl/evp.h>

#include <cstdio>

namespace zv::base {

std::array<uint8_t, 16> Md5Digest(std::string_view bytes) {
    std::array<uint8_t, 16> digest{};
    unsigned int len = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest.data(), &len, EVP_md5(), nullptr);
    return digest;
}

std::string Md5Text(const std::array<uint8_t, 16>& digest) {
    std::string text;
    for (size_t w = 0; w < 4; ++w) {
        // Word w is bytes 4w to 4w+3, read little-endian and printed with %x without padding, so
        // 0x0000000a adds just "a" and texts vary in length.
        const uint32_t word = static_cast<uint32_t>(digest[w * 4]) |
                              (static_cast<uint32_t>(digest[w * 4 + 1]) << 8) |
                              (static_cast<uint32_t>(digest[w * 4 + 2]) << 16) |
                              (static_cast<uint32_t>(digest[w * 4 + 3]) << 24);
        char buf[9];
        std::snprintf(buf, sizeof buf, "%x", word);
        text += buf;
    }
    return text;
}

std::string Md5TextOf(std::string_view bytes) {
    return Md5Text(Md5Digest(bytes));
}

}  // namespace zv::base
