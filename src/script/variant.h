#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace zv::script {

class Dispatch;

/// Strong reference to a scriptable object. Objects are always owned through this handle
/// (create them with std::make_shared); the count is atomic, so any thread may hold one.
using DispatchPtr = std::shared_ptr<Dispatch>;

/// Type codes of a Variant: the automation VARIANT type codes.
enum VarType : uint16_t {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_DECIMAL = 14,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
};

/// Status codes (HRESULT values) used across the scripting layer.
using HResult = int32_t;
inline constexpr HResult S_OK = 0;
inline constexpr HResult E_OUTOFMEMORY = static_cast<int32_t>(0x8007000E);
inline constexpr HResult E_INVALIDARG = static_cast<int32_t>(0x80070057);
inline constexpr HResult E_FAIL = static_cast<int32_t>(0x80004005);
inline constexpr HResult DISP_E_MEMBERNOTFOUND = static_cast<int32_t>(0x80020003);
inline constexpr HResult DISP_E_PARAMNOTFOUND = static_cast<int32_t>(0x80020004);
inline constexpr HResult DISP_E_TYPEMISMATCH = static_cast<int32_t>(0x80020005);
inline constexpr HResult DISP_E_UNKNOWNNAME = static_cast<int32_t>(0x80020006);
inline constexpr HResult DISP_E_EXCEPTION = static_cast<int32_t>(0x80020009);
inline constexpr HResult DISP_E_OVERFLOW = static_cast<int32_t>(0x8002000A);
inline constexpr HResult DISP_E_BADPARAMCOUNT = static_cast<int32_t>(0x8002000E);

/// The automation boolean values (true is -1).
inline constexpr int16_t VARIANT_TRUE = -1;
inline constexpr int16_t VARIANT_FALSE = 0;

/// A VT_DECIMAL value. The program only ever carries whole numbers of up to 64 bits in it
/// (file sizes and byte counts), so it keeps a sign and a 64-bit magnitude.
struct Decimal64 {
    bool negative = false;
    uint64_t magnitude = 0;
    bool operator==(const Decimal64&) const = default;
};

/// A tagged value crossing the scripting boundary, as an automation VARIANT does. Texts
/// (VT_BSTR) are UTF-8 std::string. A VT_DISPATCH value may hold a null object.
class Variant {
public:
    /// VT_EMPTY.
    Variant() = default;

    /// VT_NULL.
    static Variant Null();
    /// VT_I2.
    static Variant Short(int16_t value);
    /// VT_I4.
    static Variant Long(int32_t value);
    /// VT_INT.
    static Variant Int(int32_t value);
    /// VT_UI1.
    static Variant Byte(uint8_t value);
    /// VT_UI4.
    static Variant ULong(uint32_t value);
    /// VT_R4.
    static Variant Float(float value);
    /// VT_R8.
    static Variant Double(double value);
    /// VT_BOOL (stored as -1 or 0).
    static Variant Boolean(bool value);
    /// VT_BSTR.
    static Variant String(std::string value);
    /// VT_DISPATCH (the object may be null).
    static Variant Object(DispatchPtr value);
    /// VT_ERROR with the given status code.
    static Variant Error(HResult code);
    /// VT_ERROR with DISP_E_PARAMNOTFOUND: an omitted optional argument.
    static Variant Missing();
    /// VT_DECIMAL holding a signed whole number.
    static Variant Decimal(int64_t value);
    /// VT_DECIMAL holding an unsigned 64-bit whole number.
    static Variant DecimalUnsigned(uint64_t value);

    /// The type code.
    VarType type() const { return type_; }
    /// True for VT_EMPTY.
    bool IsEmpty() const { return type_ == VT_EMPTY; }
    /// True for VT_ERROR (how an omitted optional argument arrives).
    bool IsMissing() const { return type_ == VT_ERROR; }
    /// True for VT_BSTR.
    bool IsText() const { return type_ == VT_BSTR; }
    /// True for the integer, real and decimal types.
    bool IsNumber() const;

    /// The raw integer of VT_I1/I2/I4/INT/UI1/UI2/UI4/I8/UINT/BOOL/ERROR values; 0 otherwise.
    int64_t IntegerValue() const;
    /// The raw value of VT_R4/VT_R8; 0 otherwise.
    double RealValue() const;
    /// The text of a VT_BSTR; empty otherwise.
    const std::string& TextValue() const;
    /// The object of a VT_DISPATCH; null otherwise.
    const DispatchPtr& ObjectValue() const;
    /// The VT_DECIMAL value; zero otherwise.
    Decimal64 DecimalValue() const;
    /// The status code of a VT_ERROR; 0 otherwise.
    HResult ErrorCode() const;

    /// Converts to another type as VariantChangeType does (numbers round half to even, texts
    /// are parsed with surrounding blanks allowed, booleans become -1/0); S_OK, or
    /// DISP_E_TYPEMISMATCH / DISP_E_OVERFLOW with `out` untouched.
    HResult ChangeType(VarType to, Variant& out) const;

    /// ChangeType to VT_I4, or nothing.
    std::optional<int32_t> ToLong() const;
    /// ChangeType to VT_R8, or nothing.
    std::optional<double> ToDouble() const;
    /// ChangeType to VT_BOOL, or nothing.
    std::optional<bool> ToBool() const;
    /// ChangeType to VT_BSTR, or nothing.
    std::optional<std::string> ToText() const;

    /// Same type and same value (objects compare by identity).
    bool operator==(const Variant& other) const;

    /// A short description for diagnostics and test output, e.g. "VT_I4 3".
    std::string Describe() const;

private:
    using Payload =
        std::variant<std::monostate, int64_t, double, std::string, DispatchPtr, Decimal64>;
    Variant(VarType type, Payload payload) : type_(type), payload_(std::move(payload)) {}

    VarType type_ = VT_EMPTY;
    Payload payload_;
};

/// Prints Describe() (used by test frameworks).
void PrintTo(const Variant& value, std::ostream* os);

}  // namespace zv::script
