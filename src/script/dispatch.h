#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "script/variant.h"

namespace zv::script {

/// Dispatch identifier of a member.
using DISPID = int32_t;
/// The default member: calling a page function object runs the function.
inline constexpr DISPID DISPID_VALUE = 0;
/// What a failed name look-up reports where a DISPID must be given.
inline constexpr DISPID DISPID_UNKNOWN = -1;

/// How a member is invoked; the values are the automation DISPATCH_* flags and may be combined
/// in a request (a request matches a member whose kind is one of the requested ones).
enum class InvokeKind : uint8_t { Method = 1, Get = 2, Put = 4 };

/// Union of two request kinds.
constexpr InvokeKind operator|(InvokeKind a, InvokeKind b) {
    return static_cast<InvokeKind>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
/// True when the request `set` admits the member kind `kind`.
constexpr bool Admits(InvokeKind set, InvokeKind kind) {
    return (static_cast<uint8_t>(set) & static_cast<uint8_t>(kind)) != 0;
}

/// Declared type of a parameter. Arguments are converted to it before the member runs
/// (VARIANT parameters arrive as passed).
enum class ParamType : uint8_t { Variant, Bstr, Long, Bool, Dispatch };

/// Declared type of a member's result (the retval). None: the member has no result.
enum class ResultType : uint8_t { None, Variant, Bstr, Long, Bool, Float, Double, UInt, Dispatch };

/// One parameter of a member.
struct ParamInfo {
    std::string name;
    ParamType type = ParamType::Variant;
    bool optional = false;
    bool operator==(const ParamInfo&) const = default;
};

/// One row of an interface table (the part that describes, not the part that runs).
struct MemberInfo {
    DISPID id = DISPID_UNKNOWN;
    std::string name;
    InvokeKind kind = InvokeKind::Method;
    std::vector<ParamInfo> params;
    ResultType result = ResultType::None;
};

/// A failed invocation: an automation status code and a message for diagnostics.
struct DispatchError {
    HResult code = E_FAIL;
    std::string message;
};

/// The outcome of Invoke: the result value or an error.
class InvokeResult {
public:
    /// Success with an empty result.
    InvokeResult() = default;
    /// Success with a result.
    InvokeResult(Variant value) : value_(std::move(value)) {}
    /// Failure.
    InvokeResult(DispatchError error) : error_(std::move(error)) {}

    /// True on success.
    bool ok() const { return !error_.has_value(); }
    /// The result (VT_EMPTY on failure).
    const Variant& value() const { return value_; }
    /// The result, movable.
    Variant& value() { return value_; }
    /// The error; only meaningful when !ok().
    const DispatchError& error() const { return *error_; }

private:
    Variant value_;
    std::optional<DispatchError> error_;
};

/// A scriptable object: reference counted through DispatchPtr (always create it with
/// std::make_shared), callable by name or by DISPID.
///
/// Name look-up: exact spelling first, then without regard to ASCII case, the way the
/// browser's dispatch resolves names through a type library (no interface of ours has two
/// names that differ only in case).
///
/// Arguments are given in natural order (first argument first); an omitted optional argument
/// is simply left off the end (it then arrives as Variant::Missing()). A put takes the new
/// value as its only (last) argument.
///
/// Page function objects are Dispatch objects whose DISPID_VALUE method call runs the page
/// function; any thread may hold one, only the main-thread apartment calls it.
class Dispatch : public std::enable_shared_from_this<Dispatch> {
public:
    virtual ~Dispatch() = default;
    Dispatch() = default;
    Dispatch(const Dispatch&) = delete;
    Dispatch& operator=(const Dispatch&) = delete;

    /// Name of the interface ("INetLayer"; "IDispatch" for objects without a table).
    virtual std::string_view InterfaceName() const { return "IDispatch"; }

    /// The members in table order (empty for objects without a table, such as page functions).
    virtual std::span<const MemberInfo> Members() const { return {}; }

    /// DISPID of a member name (see the case rule above), or nothing.
    virtual std::optional<DISPID> GetIdOfName(std::string_view name) const;

    /// Invokes a member. Unknown DISPID or a kind the member does not have:
    /// DISP_E_MEMBERNOTFOUND; wrong argument count: DISP_E_BADPARAMCOUNT; an argument that
    /// cannot take its declared type: DISP_E_TYPEMISMATCH / DISP_E_OVERFLOW.
    virtual InvokeResult Invoke(DISPID id, InvokeKind kind, std::vector<Variant> args) = 0;

    /// GetIdOfName then Invoke; DISP_E_UNKNOWNNAME when the name is unknown.
    InvokeResult InvokeByName(std::string_view name, InvokeKind kind, std::vector<Variant> args);

    /// The table row with this DISPID admitted by `kind` (methods before property reads), or
    /// null.
    const MemberInfo* FindMember(DISPID id, InvokeKind kind) const;
};

/// Looks a name up in a member list by the rule of Dispatch::GetIdOfName.
std::optional<DISPID> FindIdOfName(std::span<const MemberInfo> members, std::string_view name);

}  // namespace zv::script
