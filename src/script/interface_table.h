#pragma once

#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "script/dispatch.h"

namespace zv::script {

/// The arguments a member receives: one per declared parameter, already converted to the
/// declared type (a BSTR parameter holds VT_BSTR, LONG holds VT_I4, VARIANT_BOOL holds VT_BOOL,
/// IDispatch* holds VT_DISPATCH, possibly null); an omitted optional argument is VT_ERROR.
class CallArgs {
public:
    /// Wraps converted arguments.
    explicit CallArgs(std::vector<Variant> values) : values_(std::move(values)) {}

    /// Number of arguments (always the number of declared parameters).
    size_t size() const { return values_.size(); }
    /// Argument i; Variant::Missing() past the end.
    const Variant& operator[](size_t i) const;
    /// Text of a BSTR argument.
    const std::string& Text(size_t i) const { return (*this)[i].TextValue(); }
    /// Value of a LONG argument.
    int32_t Long(size_t i) const { return static_cast<int32_t>((*this)[i].IntegerValue()); }
    /// Value of a VARIANT_BOOL argument.
    bool Bool(size_t i) const { return (*this)[i].IntegerValue() != 0; }
    /// Object of an IDispatch* argument (may be null).
    const DispatchPtr& Object(size_t i) const { return (*this)[i].ObjectValue(); }
    /// True when argument i is VT_ERROR (an omitted optional argument).
    bool IsMissing(size_t i) const { return (*this)[i].IsMissing(); }

private:
    std::vector<Variant> values_;
};

/// Shorthands for writing interface tables.
namespace table {
/// A required BSTR parameter.
inline ParamInfo Bstr(std::string name) {
    return {std::move(name), ParamType::Bstr, false};
}
/// A required LONG parameter.
inline ParamInfo Long(std::string name) {
    return {std::move(name), ParamType::Long, false};
}
/// A required VARIANT_BOOL parameter.
inline ParamInfo Bool(std::string name) {
    return {std::move(name), ParamType::Bool, false};
}
/// A required IDispatch* parameter.
inline ParamInfo Disp(std::string name) {
    return {std::move(name), ParamType::Dispatch, false};
}
/// A required VARIANT parameter.
inline ParamInfo Var(std::string name) {
    return {std::move(name), ParamType::Variant, false};
}
/// An optional VARIANT parameter.
inline ParamInfo OptVar(std::string name) {
    return {std::move(name), ParamType::Variant, true};
}
inline constexpr InvokeKind kMethod = InvokeKind::Method;
inline constexpr InvokeKind kGet = InvokeKind::Get;
inline constexpr InvokeKind kPut = InvokeKind::Put;
}  // namespace table

/// The declarative table of one interface of class T: for each member its DISPID, name, kind,
/// parameters, result type and the member function of T that runs it. Written once, next to
/// its class; it answers name look-ups, drives invocation and feeds the page bridge.
template <class T>
class InterfaceTable {
public:
    /// The member function a row calls.
    using Handler = Variant (T::*)(const CallArgs&);

    /// One row as written in the table.
    struct Row {
        DISPID id;
        std::string name;
        InvokeKind kind;
        std::vector<ParamInfo> params;
        ResultType result;
        Handler handler;
    };

    /// Builds the table of interface `name` from its rows (in table order).
    InterfaceTable(std::string name, std::vector<Row> rows) : name_(std::move(name)) {
        for (Row& r : rows) {
            members_.push_back(
                MemberInfo{r.id, std::move(r.name), r.kind, std::move(r.params), r.result});
            handlers_.push_back(r.handler);
        }
    }

    /// Name of the interface.
    std::string_view name() const { return name_; }
    /// The rows, as descriptions.
    std::span<const MemberInfo> members() const { return members_; }
    /// The member function of a row of this table.
    Handler handler(const MemberInfo& m) const {
        return handlers_[static_cast<size_t>(&m - members_.data())];
    }

private:
    std::string name_;
    std::vector<MemberInfo> members_;
    std::vector<Handler> handlers_;
};

/// Runs a table member for a Dispatch: finds the row, checks the argument count, converts the
/// arguments to their declared types, calls `run` and converts its result to the declared
/// result type. An exception from the member becomes an error (E_OUTOFMEMORY for bad_alloc,
/// DISP_E_EXCEPTION otherwise); nothing escapes.
InvokeResult InvokeTableMember(
    const Dispatch& self, DISPID id, InvokeKind kind, std::vector<Variant> args,
    const std::function<Variant(const MemberInfo&, const CallArgs&)>& run);

/// Base of a scriptable class T with one interface table, T::Table().
template <class T>
class ScriptObject : public Dispatch {
public:
    std::string_view InterfaceName() const override { return T::Table().name(); }
    std::span<const MemberInfo> Members() const override { return T::Table().members(); }
    InvokeResult Invoke(DISPID id, InvokeKind kind, std::vector<Variant> args) override {
        // The object stays alive for the whole call even if the call drops the last other
        // reference to it.
        DispatchPtr keepAlive = weak_from_this().lock();
        const InterfaceTable<T>& table = T::Table();
        return InvokeTableMember(*this, id, kind, std::move(args),
                                 [&](const MemberInfo& m, const CallArgs& a) {
                                     return (static_cast<T&>(*this).*table.handler(m))(a);
                                 });
    }
};

}  // namespace zv::script
