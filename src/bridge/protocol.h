#pragma once

// The page bridge's binary protocol, spoken over one Unix socket between zv and the web-process
// extension. Every message is a frame: a 32-bit little-endian body length, then the body. Both
// sides may send calls at any time; a side that waits for a reply serves the calls that arrive
// meanwhile, so replies carry the id of the call they answer and may come out of order.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zv::bridge {

/// Type of a value on the bridge. The numbers are the VARIANT type codes where one exists.
enum class WireType : uint8_t {
    Empty = 0,    ///< no value (JS undefined)
    Null = 1,     ///< JS null
    I2 = 2,       ///< 16-bit integer
    I4 = 3,       ///< 32-bit integer
    R4 = 4,       ///< float
    R8 = 5,       ///< double
    Text = 8,     ///< UTF-8 text
    Native = 9,   ///< an object that lives in zv (handle + type id)
    Error = 10,   ///< an error code; DISP_E_PARAMNOTFOUND marks an omitted argument
    Bool = 11,    ///< boolean, true = -1
    Int64 = 14,   ///< 64-bit integer (sizes above 32 bits)
    UI1 = 17,     ///< byte
    UI4 = 19,     ///< unsigned 32-bit integer
    Int = 22,     ///< machine int
    Page = 0x80,  ///< a JS value (function or object) that lives in the page (handle)
};

/// One value crossing the bridge.
struct WireValue {
    WireType type = WireType::Empty;
    int64_t integer = 0;  ///< I2, I4, Error, Bool, Int64, UI1, UI4, Int
    double real = 0;      ///< R4, R8
    std::string text;     ///< Text
    uint64_t handle = 0;  ///< Native, Page
    uint32_t typeId = 0;  ///< Native: the type information the page may ask for

    /// A text value.
    static WireValue FromText(std::string_view text);
    /// A 32-bit integer value.
    static WireValue FromI4(int32_t value);
    /// A double value.
    static WireValue FromR8(double value);
    /// A boolean value (true crosses as -1).
    static WireValue FromBool(bool value);
    /// A value of the given handle kind.
    static WireValue FromHandle(WireType type, uint64_t handle, uint32_t typeId = 0);
    /// The value that marks an omitted optional argument.
    static WireValue Omitted();
    friend bool operator==(const WireValue&, const WireValue&) = default;
};

/// The error code of an omitted optional argument (DISP_E_PARAMNOTFOUND).
inline constexpr int32_t kParamNotFound = static_cast<int32_t>(0x80020004u);

/// What a message is.
enum class WireOp : uint8_t { Call = 1, Reply = 2, Release = 3 };

/// What a call addresses.
enum class CallTarget : uint8_t {
    // Page to zv.
    NativeObject = 1,  ///< member `name` of native object `handle`
    Create = 2,        ///< create the class whose ProgID is `name`
    External = 3,      ///< the page asks for its external object
    DescribeType = 4,  ///< member list of type `handle` (see EncodeTypeInfo)
    // zv to page.
    PageFunction = 10,  ///< global function `name` of the page
    PageScript = 11,    ///< run the script text `name`
    PageObject = 12,    ///< page value `handle`: call it (empty name) or its member `name`
    PageExists = 13,    ///< does the page define global function `name`
    PageEval = 14,      ///< value of the script expression `name`
};

/// Kind of member access; the numbers are the DISPATCH_* flags.
enum class CallKind : uint8_t { Method = 1, Get = 2, Put = 4 };

/// Outcome of a call.
enum class ReplyStatus : uint8_t {
    Ok = 0,         ///< result holds the value
    Exception = 1,  ///< error holds the message
    NotFound = 2,   ///< the addressed function, member or class does not exist
};

/// Which side's handle a release names.
enum class HandleSide : uint8_t { Native = 1, Page = 2 };

/// One message of the bridge.
struct WireMessage {
    WireOp op = WireOp::Call;
    uint32_t id = 0;  ///< Call and Reply: matches a reply to its call

    // Call.
    CallTarget target = CallTarget::NativeObject;
    CallKind kind = CallKind::Method;
    uint64_t handle = 0;  ///< also Release
    std::string name;
    std::vector<WireValue> args;

    // Reply.
    ReplyStatus status = ReplyStatus::Ok;
    WireValue result;
    std::string error;

    // Release: the receiver drops `count` references it handed out for `handle`.
    HandleSide side = HandleSide::Native;
    uint32_t count = 0;

    friend bool operator==(const WireMessage&, const WireMessage&) = default;
};

/// Largest frame body either side accepts.
inline constexpr uint32_t kMaxFrameBody = 64u * 1024u * 1024u;

/// Size of the frame head (the body length).
inline constexpr size_t kFrameHeadSize = 4;

/// The complete frame (head and body) of a message.
std::string EncodeFrame(const WireMessage& message);

/// Body length announced by a frame head, or nullopt when it exceeds kMaxFrameBody.
std::optional<uint32_t> DecodeFrameHead(std::span<const uint8_t, kFrameHeadSize> head);

/// The message in a frame body; nullopt for any malformed or truncated body.
std::optional<WireMessage> DecodeBody(std::span<const uint8_t> body);

/// Flags of one member in a type description.
enum MemberFlags : uint32_t {
    kMemberMethod = 1,       ///< callable as a method
    kMemberGet = 2,          ///< readable property without arguments
    kMemberPut = 4,          ///< writable property
    kMemberGetWithArgs = 8,  ///< readable property that takes arguments (called like a method)
};

/// One member of a native type as the page sees it.
struct WireMember {
    std::string name;
    uint32_t flags = 0;
    friend bool operator==(const WireMember&, const WireMember&) = default;
};

/// Text form of a type description: one "<flags> <name>" line per member.
std::string EncodeTypeInfo(const std::vector<WireMember>& members);

/// Members of a type description; malformed lines are skipped.
std::vector<WireMember> DecodeTypeInfo(std::string_view text);

}  // namespace zv::bridge
