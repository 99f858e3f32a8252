#include "base/encoding.h"

#include <iconv.h>

#include <array>
#include <cerrno>

namespace zv::base {
namespace {

// Length of the well-formed UTF-8 sequence at the start of bytes, or 0 when it is not one.
size_t Utf8SequenceLength(std::string_view bytes) {
    if (bytes.empty()) {
        return 0;
    }
    const auto b0 = static_cast<unsigned char>(bytes[0]);
    if (b0 < 0x80) {
        return 1;
    }
    size_t len = 0;
    unsigned min = 0;
    unsigned cp = 0;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2, min = 0x80, cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, min = 0x800, cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, min = 0x10000, cp = b0 & 0x07;
    } else {
        return 0;
    }
    if (bytes.size() < len) {
        return 0;
    }
    for (size_t i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if ((b & 0xC0) != 0x80) {
            return 0;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return 0;
    }
    return len;
}

// Bytes to skip for one character: a whole sequence, or a broken one with the continuation
// bytes that follow its lead byte, so that one broken character gives one "?".
size_t BrokenOrWholeSequenceLength(std::string_view bytes) {
    const size_t len = Utf8SequenceLength(bytes);
    if (len != 0) {
        return len;
    }
    size_t skip = 1;
    while (skip < bytes.size() && skip < 4 &&
           (static_cast<unsigned char>(bytes[skip]) & 0xC0) == 0x80) {
        ++skip;
    }
    return skip;
}

// Owns one iconv conversion descriptor.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) {
            iconv_close(cd_);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool Valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts as much of in as possible; returns false on an unconvertible or invalid sequence
    // (in then points at it), true when everything was converted.
    bool Convert(std::string_view& in, std::string& out) {
        std::array<char, 4096> buffer{};
        while (!in.empty()) {
            char* src = const_cast<char*>(in.data());
            size_t srcLeft = in.size();
            char* dst = buffer.data();
            size_t dstLeft = buffer.size();
            const size_t rc = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            const int err = errno;
            out.append(buffer.data(), buffer.size() - dstLeft);
            in.remove_prefix(in.size() - srcLeft);
            if (rc == static_cast<size_t>(-1) && err != E2BIG) {
                iconv(cd_, nullptr, nullptr, nullptr, nullptr);
                return false;
            }
        }
        return true;
    }

private:
    iconv_t cd_;
};

// The euro sign: code page 936 writes it as the single byte 0x80, GB18030 as A2 E3. The program
// writes 0x80, which every GBK reader takes for the euro sign, and reads both.
constexpr std::string_view kEuroUtf8 = "\xE2\x82\xAC";
constexpr char kEuroCodePage936 = '\x80';

bool InRange(unsigned char b, unsigned char low, unsigned char high) {
    return b >= low && b <= high;
}

}  // namespace

size_t Gb18030CharLength(std::string_view bytes) {
    if (bytes.empty()) {
        return 0;
    }
    const auto b0 = static_cast<unsigned char>(bytes[0]);
    if (!InRange(b0, 0x81, 0xFE) || bytes.size() < 2) {
        return 1;
    }
    const auto b1 = static_cast<unsigned char>(bytes[1]);
    if (InRange(b1, 0x40, 0xFE) && b1 != 0x7F) {
        return 2;
    }
    if (InRange(b1, 0x30, 0x39) && bytes.size() >= 4 &&
        InRange(static_cast<unsigned char>(bytes[2]), 0x81, 0xFE) &&
        InRange(static_cast<unsigned char>(bytes[3]), 0x30, 0x39)) {
        return 4;
    }
    return 1;
}

std::string_view Gb18030Prefix(std::string_view gb18030, size_t maxBytes) {
    size_t pos = 0;
    while (pos < gb18030.size()) {
        const size_t len = Gb18030CharLength(gb18030.substr(pos));
        if (pos + len > maxBytes) {
            break;
        }
        pos += len;
    }
    return gb18030.substr(0, pos);
}

std::string Utf8ToGb18030(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    Converter conv("GB18030", "UTF-8");
    if (!conv.Valid()) {
        return out;
    }
    // 0xE2 never continues a UTF-8 sequence, so a match always starts a character.
    while (!utf8.empty()) {
        const size_t euro = utf8.find(kEuroUtf8);
        std::string_view piece = utf8.substr(0, euro);
        while (!conv.Convert(piece, out)) {
            out.push_back('?');
            piece.remove_prefix(BrokenOrWholeSequenceLength(piece));
        }
        if (euro == std::string_view::npos) {
            break;
        }
        out.push_back(kEuroCodePage936);
        utf8.remove_prefix(euro + kEuroUtf8.size());
    }
    return out;
}

std::string Gb18030ToUtf8(std::string_view gb18030) {
    std::string out;
    out.reserve(gb18030.size() * 3 / 2);
    Converter conv("UTF-8", "GB18030");
    if (!conv.Valid()) {
        return out;
    }
    while (!conv.Convert(gb18030, out)) {
        if (gb18030.front() == kEuroCodePage936) {
            out.append(kEuroUtf8);
            gb18030.remove_prefix(1);
        } else {
            out.push_back('?');
            gb18030.remove_prefix(Gb18030CharLength(gb18030));
        }
    }
    return out;
}

bool IsValidUtf8(std::string_view bytes) {
    while (!bytes.empty()) {
        const size_t len = Utf8SequenceLength(bytes);
        if (len == 0) {
            return false;
        }
        bytes.remove_prefix(len);
    }
    return true;
}

size_t Utf8Length(std::string_view utf8) {
    size_t count = 0;
    while (!utf8.empty()) {
        const size_t len = Utf8SequenceLength(utf8);
        utf8.remove_prefix(len == 0 ? 1 : len);
        ++count;
    }
    return count;
}

std::string_view Utf8Prefix(std::string_view utf8, size_t maxChars) {
    size_t pos = 0;
    for (size_t n = 0; n < maxChars && pos < utf8.size(); ++n) {
        const size_t len = Utf8SequenceLength(utf8.substr(pos));
        pos += len == 0 ? 1 : len;
    }
    return utf8.substr(0, pos);
}

}  // namespace zv::base
