/*
 * Converts bridge messages to and from frames: a 4-byte little-endian body length followed by the
 * body, with every multi-byte field little-endian. EncodeFrame builds a body with the Writer and
 * then writes its length into the head it reserved at the start. A receiver reads the head first,
 * checks it with DecodeFrameHead, and passes exactly that many bytes to DecodeBody. DecodeBody
 * checks every enum byte before casting and accepts a body only if the Reader never failed and
 * consumed all of it. Type descriptions travel separately as plain text, one "<flags> <name>" line
 * per member.
 */
#include "bridge/protocol.h"

#include <bit>
#include <cstring>

#include "base/decimal.h"
#include "base/little_endian.h"

namespace zv::bridge {
namespace {

// Little-endian writer into a growing frame.
class Writer {
public:
    void U8(uint8_t v) { out_.push_back(static_cast<char>(v)); }
    void U32(uint32_t v) { base::AppendU32Le(out_, v); }
    // The low half goes first, so 0x0000000100000002 is written as the bytes 02 00 00 00 01 00 00
    // 00, the order Reader::U64 expects.
    void U64(uint64_t v) {
        U32(static_cast<uint32_t>(v));
        U32(static_cast<uint32_t>(v >> 32));
    }
    // A 32-bit byte count followed by the raw bytes with no terminator, so "ab" becomes 02 00 00
    // 00 61 62.
    void Str(std::string_view s) {
        U32(static_cast<uint32_t>(s.size()));
        out_.append(s);
    }
    // Writes one type byte and then a payload that depends on the type. Every integer kind uses
    // the same 8-byte field whatever its declared width, R4 and R8 both send the bit pattern of a
    // double, and Empty and Null send only the type byte.
    void Value(const WireValue& v) {
        U8(static_cast<uint8_t>(v.type));
        switch (v.type) {
            case WireType::Empty:
            case WireType::Null:
                break;
            case WireType::I2:
            case WireType::I4:
            case WireType::Error:
            case WireType::Bool:
            case WireType::Int64:
            case WireType::UI1:
            case WireType::UI4:
            case WireType::Int:
                U64(static_cast<uint64_t>(v.integer));
                break;
            case WireType::R4:
            case WireType::R8:
                U64(std::bit_cast<uint64_t>(v.real));
                break;
            case WireType::Text:
                Str(v.text);
                break;
            case WireType::Native:
                U64(v.handle);
                U32(v.typeId);
                break;
            case WireType::Page:
                U64(v.handle);
                break;
        }
    }
    std::string& out() { return out_; }

private:
    std::string out_;
};

// Bounds-checked little-endian reader; any read past the end sets the failure flag.
class Reader {
public:
    // bytes_ is a second view of the same memory, so the span's storage must outlive the Reader.
    explicit Reader(std::span<const uint8_t> in)
        : in_(in), bytes_(reinterpret_cast<const char*>(in.data()), in.size()) {}
    bool ok() const { return ok_; }
    // DecodeBody uses this to reject a body that has bytes left over after the message.
    bool AtEnd() const { return pos_ == in_.size(); }
    uint8_t U8() {
        if (!Need(1)) {
            return 0;
        }
        return in_[pos_++];
    }
    uint32_t U32() {
        if (!Need(4)) {
            return 0;
        }
        const uint32_t v = base::LoadU32Le(bytes_, pos_);
        pos_ += 4;
        return v;
    }
    // Checking all 8 bytes up front means either both halves are read or neither is.
    uint64_t U64() {
        if (!Need(8)) {
            return 0;
        }
        const uint64_t low = U32();
        return low | static_cast<uint64_t>(U32()) << 32;
    }
    // The length is read before its bytes, so a length of 1000 with 10 bytes left fails Need and
    // returns an empty string with the failure flag set.
    std::string Str() {
        const uint32_t n = U32();
        if (!Need(n)) {
            return {};
        }
        std::string s(bytes_.substr(pos_, n));
        pos_ += n;
        return s;
    }
    // An unknown type byte lands in the default branch and fails the whole read. v.type still
    // holds the cast value, but callers check ok() before they use it.
    WireValue Value() {
        WireValue v;
        const uint8_t type = U8();
        v.type = static_cast<WireType>(type);
        switch (v.type) {
            case WireType::Empty:
            case WireType::Null:
                break;
            case WireType::I2:
            case WireType::I4:
            case WireType::Error:
            case WireType::Bool:
            case WireType::Int64:
            case WireType::UI1:
            case WireType::UI4:
            case WireType::Int:
                v.integer = static_cast<int64_t>(U64());
                break;
            case WireType::R4:
            case WireType::R8:
                v.real = std::bit_cast<double>(U64());
                break;
            case WireType::Text:
                v.text = Str();
                break;
            case WireType::Native:
                v.handle = U64();
                v.typeId = U32();
                break;
            case WireType::Page:
                v.handle = U64();
                break;
            default:
                ok_ = false;
                break;
        }
        return v;
    }

private:
    // Failure is sticky: once a read fails, every later read returns zero or empty. pos_ never
    // passes in_.size(), so the subtraction cannot wrap.
    bool Need(size_t n) {
        if (!ok_ || in_.size() - pos_ < n) {
            ok_ = false;
            return false;
        }
        return true;
    }
    std::span<const uint8_t> in_;
    std::string_view bytes_;  // in_ as characters, for the little-endian helpers
    size_t pos_ = 0;
    bool ok_ = true;
};

// Accepts exactly the CallTarget values (1 to 4 from page to zv, 10 to 14 from zv to page), so the
// cast in DecodeBody always yields a declared enumerator.
bool ValidTarget(uint8_t t) {
    return (t >= 1 && t <= 4) || (t >= 10 && t <= 14);
}

// Accepts exactly the three CallKind values.
bool ValidKind(uint8_t k) {
    return k == 1 || k == 2 || k == 4;
}

}  // namespace

WireValue WireValue::FromText(std::string_view text) {
    WireValue v;
    v.type = WireType::Text;
    v.text = text;
    return v;
}

WireValue WireValue::FromI4(int32_t value) {
    WireValue v;
    v.type = WireType::I4;
    v.integer = value;
    return v;
}

WireValue WireValue::FromR8(double value) {
    WireValue v;
    v.type = WireType::R8;
    v.real = value;
    return v;
}

// A true value is stored as -1 to match the Bool convention in WireType, not as 1.
WireValue WireValue::FromBool(bool value) {
    WireValue v;
    v.type = WireType::Bool;
    v.integer = value ? -1 : 0;
    return v;
}

WireValue WireValue::FromHandle(WireType type, uint64_t handle, uint32_t typeId) {
    WireValue v;
    v.type = type;
    v.handle = handle;
    v.typeId = typeId;
    return v;
}

// Marks an omitted optional argument as an Error value carrying kParamNotFound. The web bridge
// turns any Error value into JS undefined.
WireValue WireValue::Omitted() {
    WireValue v;
    v.type = WireType::Error;
    v.integer = kParamNotFound;
    return v;
}

// Reserves 4 bytes for the head and fills them in once the body size is known. For example, a
// Release body is op 1 + side 1 + handle 8 + count 4 = 14 bytes, so the head stores 14.
std::string EncodeFrame(const WireMessage& m) {
    Writer w;
    w.U32(0);  // body length, filled in below
    w.U8(static_cast<uint8_t>(m.op));
    switch (m.op) {
        case WireOp::Call:
            w.U32(m.id);
            w.U8(static_cast<uint8_t>(m.target));
            w.U8(static_cast<uint8_t>(m.kind));
            w.U64(m.handle);
            w.Str(m.name);
            w.U32(static_cast<uint32_t>(m.args.size()));
            for (const WireValue& a : m.args) {
                w.Value(a);
            }
            break;
        case WireOp::Reply:
            w.U32(m.id);
            w.U8(static_cast<uint8_t>(m.status));
            w.Value(m.result);
            w.Str(m.error);
            break;
        case WireOp::Release:
            w.U8(static_cast<uint8_t>(m.side));
            w.U64(m.handle);
            w.U32(m.count);
            break;
    }
    std::string& out = w.out();
    // The body length excludes the 4-byte head itself.
    const uint32_t body = static_cast<uint32_t>(out.size() - kFrameHeadSize);
    base::StoreU32Le(out.data(), body);
    return std::move(out);
}

// Rejects zero as well as oversized lengths, because every body holds at least its op byte.
std::optional<uint32_t> DecodeFrameHead(std::span<const uint8_t, kFrameHeadSize> head) {
    const uint32_t n =
        base::LoadU32Le(std::string_view(reinterpret_cast<const char*>(head.data()), head.size()));
    if (n == 0 || n > kMaxFrameBody) {
        return std::nullopt;
    }
    return n;
}

// Reads the op byte and then the fields of that op in the same order EncodeFrame wrote them. Any
// bad enum byte, unknown op, truncation or trailing byte yields nullopt rather than a partial
// message.
std::optional<WireMessage> DecodeBody(std::span<const uint8_t> body) {
    Reader r(body);
    WireMessage m;
    const uint8_t op = r.U8();
    switch (op) {
        case static_cast<uint8_t>(WireOp::Call): {
            m.op = WireOp::Call;
            m.id = r.U32();
            const uint8_t target = r.U8();
            const uint8_t kind = r.U8();
            if (!ValidTarget(target) || !ValidKind(kind)) {
                return std::nullopt;
            }
            m.target = static_cast<CallTarget>(target);
            m.kind = static_cast<CallKind>(kind);
            m.handle = r.U64();
            m.name = r.Str();
            const uint32_t argc = r.U32();
            // Every value takes at least one byte: a count beyond the rest is malformed.
            if (!r.ok() || argc > body.size()) {
                return std::nullopt;
            }
            // Reserving is bounded because argc was just limited to the body size, so a forged
            // count cannot force a huge allocation.
            m.args.reserve(argc);
            // The loop stops at the first failed value, and the ok() check after the switch then
            // rejects the message.
            for (uint32_t i = 0; i < argc && r.ok(); ++i) {
                m.args.push_back(r.Value());
            }
            break;
        }
        case static_cast<uint8_t>(WireOp::Reply): {
            m.op = WireOp::Reply;
            m.id = r.U32();
            const uint8_t status = r.U8();
            // Only ReplyStatus values 0 to 2 exist.
            if (status > 2) {
                return std::nullopt;
            }
            m.status = static_cast<ReplyStatus>(status);
            m.result = r.Value();
            m.error = r.Str();
            break;
        }
        case static_cast<uint8_t>(WireOp::Release): {
            m.op = WireOp::Release;
            const uint8_t side = r.U8();
            if (side != 1 && side != 2) {
                return std::nullopt;
            }
            m.side = static_cast<HandleSide>(side);
            m.handle = r.U64();
            m.count = r.U32();
            break;
        }
        default:
            return std::nullopt;
    }
    // This check catches both truncation inside any field and extra bytes after a complete
    // message.
    if (!r.ok() || !r.AtEnd()) {
        return std::nullopt;
    }
    return m;
}

// Writes each member as its decimal flags, a space, the name and a newline, so {"Item", 5} becomes
// "5 Item\n".
std::string EncodeTypeInfo(const std::vector<WireMember>& members) {
    std::string out;
    for (const WireMember& m : members) {
        out += std::to_string(m.flags);
        out += ' ';
        out += m.name;
        out += '\n';
    }
    return out;
}

// Splits the text on newlines and accepts a final line that has no newline. Each line splits at
// its first blank, so a name may itself contain spaces. Lines with no blank, with an empty flags
// part (" x") or with an empty name ("5 ") are skipped.
std::vector<WireMember> DecodeTypeInfo(std::string_view text) {
    std::vector<WireMember> members;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        const size_t blank = line.find(' ');
        if (blank == std::string_view::npos || blank == 0 || blank + 1 == line.size()) {
            continue;
        }
        // The flags must be the whole text before the blank and fit in 0..UINT32_MAX. A line that
        // fails this check is dropped without stopping the parse.
        const auto flags = base::ReadDecimal(line.substr(0, blank),
                                             {.wholeText = true, .min = 0, .max = UINT32_MAX});
        if (flags) {
            members.push_back(
                {std::string(line.substr(blank + 1)), static_cast<uint32_t>(flags->value)});
        }
    }
    return members;
}

}  // namespace zv::bridge
