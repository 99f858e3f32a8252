/*
 * Tests the bridge wire format: a frame is a four-byte length head followed by a body, written by
 * EncodeFrame and read back by DecodeFrameHead and then DecodeBody. Sample messages of each op
 * must round-trip unchanged. Every truncated body, and a body with one extra byte, must be
 * refused. Every single-byte change must either be refused or decode to an in-range message that
 * encodes back to exactly the changed bytes. Frame-head limits and the type-info text form are
 * checked too.
 */
#include "bridge/protocol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace zv::bridge {
namespace {

using namespace std::string_literals;

// Fails (nullopt) unless the head's length equals the body size, frame size minus kFrameHeadSize;
// only then is the body decoded.
std::optional<WireMessage> RoundTrip(const WireMessage& m) {
    const std::string frame = EncodeFrame(m);
    const auto* bytes = reinterpret_cast<const uint8_t*>(frame.data());
    const auto size = DecodeFrameHead(std::span<const uint8_t, 4>(bytes, 4));
    if (!size || *size != frame.size() - kFrameHeadSize) {
        return std::nullopt;
    }
    return DecodeBody(std::span<const uint8_t>(bytes + 4, *size));
}

// Four samples: a Call whose arguments cover every wire type; a Reply with an error; a Release;
// and a PageScript call. Index 2, the Release, is reused for the trailing-byte check.
std::vector<WireMessage> Samples() {
    WireMessage call;
    call.id = 7;
    call.target = CallTarget::NativeObject;
    call.kind = CallKind::Put;
    // Every byte of the handle differs, so a swapped or lost byte changes the value.
    call.handle = 0x1122334455667788ull;
    call.name = "SavePath";
    WireValue i2;
    i2.type = WireType::I2;
    i2.integer = -3;
    WireValue big;
    big.type = WireType::Int64;
    big.integer = 1ll << 40;
    WireValue r4;
    r4.type = WireType::R4;
    r4.real = 0.5;
    WireValue null;
    null.type = WireType::Null;
    call.args = {WireValue{},
                 null,
                 i2,
                 WireValue::FromI4(-2147483647 - 1),
                 r4,
                 WireValue::FromR8(-1e300),
                 WireValue::FromText("路径 \0 with nul"s),
                 WireValue::FromHandle(WireType::Native, 9, 3),
                 WireValue::Omitted(),
                 WireValue::FromBool(true),
                 big,
                 WireValue::FromHandle(WireType::Page, 1ull << 60)};
    WireMessage reply;
    reply.op = WireOp::Reply;
    reply.id = 0xFFFFFFFFu;
    reply.status = ReplyStatus::Exception;
    reply.result = WireValue::FromText("x");
    reply.error = "TypeError: boom";
    WireMessage release;
    release.op = WireOp::Release;
    release.side = HandleSide::Page;
    release.handle = 42;
    release.count = 3;
    WireMessage script;
    script.target = CallTarget::PageScript;
    script.name = "i_TrayMenu_0();";
    return {call, reply, release, script};
}

// The switch has no default, so a type cast from a byte that is not listed here falls through to
// false.
bool KnownType(WireType t) {
    switch (t) {
        case WireType::Empty:
        case WireType::Null:
        case WireType::I2:
        case WireType::I4:
        case WireType::R4:
        case WireType::R8:
        case WireType::Text:
        case WireType::Native:
        case WireType::Error:
        case WireType::Bool:
        case WireType::Int64:
        case WireType::UI1:
        case WireType::UI4:
        case WireType::Int:
        case WireType::Page:
            return true;
    }
    return false;
}

// Every enumeration of the message holds one of its named values.
bool InRange(const WireMessage& m) {
    // Accepts only these raw target and kind numbers; a decoded value outside them fails the
    // check.
    const auto target = static_cast<int>(m.target);
    const auto kind = static_cast<int>(m.kind);
    switch (m.op) {
        case WireOp::Call:
            return ((target >= 1 && target <= 4) || (target >= 10 && target <= 14)) &&
                   (kind == 1 || kind == 2 || kind == 4) &&
                   std::all_of(m.args.begin(), m.args.end(),
                               [](const WireValue& v) { return KnownType(v.type); });
        case WireOp::Reply:
            return static_cast<int>(m.status) <= 2 && KnownType(m.result.type);
        case WireOp::Release:
            return m.side == HandleSide::Native || m.side == HandleSide::Page;
    }
    return false;
}

// Decoding refuses a body, or yields a valid message whose encoding is exactly that body again:
// no field is read from bytes that were never written, none is left out, none is out of range.
::testing::AssertionResult DecodedExactlyOrRefused(const std::vector<uint8_t>& body) {
    const auto decoded = DecodeBody(body);
    if (!decoded) {
        return ::testing::AssertionSuccess();
    }
    if (!InRange(*decoded)) {
        return ::testing::AssertionFailure() << "accepted a value outside its enumeration";
    }
    // The comparison skips the head, since only the body was damaged.
    const std::string again = EncodeFrame(*decoded);
    if (std::string_view(again).substr(kFrameHeadSize) !=
        std::string_view(reinterpret_cast<const char*>(body.data()), body.size())) {
        return ::testing::AssertionFailure() << "accepted, but encodes to other bytes";
    }
    return ::testing::AssertionSuccess();
}

TEST(BridgeWire, MessagesSurviveTheRoundTrip) {
    // The text argument carries a NUL in its middle.
    ASSERT_NE(Samples()[0].args[6].text.find('\0'), std::string::npos);
    for (const WireMessage& m : Samples()) {
        const auto back = RoundTrip(m);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, m);
    }
}

// Every cut of a valid body is refused; every value of every single byte in it is either decoded
// to a message that encodes back to the damaged bytes or refused; nothing reads past the body
// (ASan watches).
TEST(BridgeWire, TruncatedOrDamagedBodiesAreRefused) {
    for (const WireMessage& m : Samples()) {
        const std::string frame = EncodeFrame(m);
        const std::vector<uint8_t> body(frame.begin() + 4, frame.end());
        // Checks every strict prefix, from the empty body up to one byte short.
        for (size_t n = 0; n < body.size(); ++n) {
            const std::vector<uint8_t> cut(body.begin(), body.begin() + static_cast<long>(n));
            EXPECT_FALSE(DecodeBody(cut).has_value()) << n;
        }
        for (size_t i = 0; i < body.size(); ++i) {
            // All 256 values are tried, the original included, which must round-trip.
            for (int v = 0; v < 256; ++v) {
                std::vector<uint8_t> damaged = body;
                damaged[i] = static_cast<uint8_t>(v);
                EXPECT_TRUE(DecodedExactlyOrRefused(damaged)) << "byte " << i << " = " << v;
            }
        }
    }
    // One zero byte appended to a valid body must be refused, so decoding has to end exactly at
    // the last field.
    const std::vector<uint8_t> trailing = [] {
        const std::string f = EncodeFrame(Samples()[2]);
        std::vector<uint8_t> b(f.begin() + 4, f.end());
        b.push_back(0);
        return b;
    }();
    EXPECT_FALSE(DecodeBody(trailing).has_value());
}

TEST(BridgeWire, FrameHeadLimits) {
    // The head is read little-endian: {5,0,0,0} gives 5. A zero length is refused, and so is
    // 0x7FFFFFFF.
    const uint8_t zero[4] = {0, 0, 0, 0};
    const uint8_t huge[4] = {0xFF, 0xFF, 0xFF, 0x7F};
    const uint8_t small[4] = {5, 0, 0, 0};
    EXPECT_FALSE(DecodeFrameHead(zero).has_value());
    EXPECT_FALSE(DecodeFrameHead(huge).has_value());
    EXPECT_EQ(DecodeFrameHead(small), 5u);
}

TEST(BridgeWire, TypeInfoText) {
    // Each member is written as its flags in decimal, a space, the name and a newline: Get|Put
    // writes 6.
    const std::vector<WireMember> members = {{"GO", kMemberMethod},
                                             {"gPort", kMemberGet | kMemberPut},
                                             {"Connections", kMemberGetWithArgs}};
    EXPECT_EQ(EncodeTypeInfo(members), "1 GO\n6 gPort\n8 Connections\n");
    EXPECT_EQ(DecodeTypeInfo(EncodeTypeInfo(members)), members);
    // Lines with a non-numeric or missing flag, empty lines and lines with a leading blank are
    // dropped; only "4 Put" is kept.
    EXPECT_EQ(DecodeTypeInfo("x GO\n\n1\n 2 a\n4 Put\n"),
              (std::vector<WireMember>{{"Put", kMemberPut}}));
}

}  // namespace
}  // namespace zv::bridge
