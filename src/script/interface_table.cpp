/*
 * Runs one member of a script-callable interface by its DISPID and invocation kind. It checks the
 * argument count and converts each argument to its declared parameter type. It then calls the
 * supplied runner and converts the member's result to its declared result type. Every failure,
 * including an exception thrown while converting or running, comes back as a DispatchError. Its
 * message begins with "Interface.member", so it names where the call failed.
 */
#include "script/interface_table.h"

#include <new>

namespace zv::script {

namespace {

// The name that argument-conversion errors use for a parameter type; "?" for a value outside the
// listed ones.
const char* ParamTypeName(ParamType t) {
    switch (t) {
        case ParamType::Variant:
            return "VARIANT";
        case ParamType::Bstr:
            return "BSTR";
        case ParamType::Long:
            return "LONG";
        case ParamType::Bool:
            return "VARIANT_BOOL";
        case ParamType::Dispatch:
            return "IDispatch*";
    }
    return "?";
}

// Converts one argument to its declared parameter type.
HResult ConvertArgument(const Variant& in, ParamType type, Variant& out) {
    switch (type) {
        case ParamType::Variant:
            out = in;
            return S_OK;
        case ParamType::Bstr:
            return in.ChangeType(VT_BSTR, out);
        case ParamType::Long:
            return in.ChangeType(VT_I4, out);
        case ParamType::Bool:
            return in.ChangeType(VT_BOOL, out);
        case ParamType::Dispatch:
            // A script's null or undefined passed for an object is a null object.
            if (in.type() == VT_NULL || in.type() == VT_EMPTY) {
                out = Variant::Object(nullptr);
                return S_OK;
            }
            return in.ChangeType(VT_DISPATCH, out);
    }
    // Reached only for a ParamType value outside the listed ones.
    return DISP_E_TYPEMISMATCH;
}

// Converts a member's result to its declared result type; an empty result stays empty (the
// member left the result unset).
HResult ConvertResult(Variant in, ResultType type, Variant& out) {
    // A member declared with no result never returns a value, even if its runner produced one.
    if (type == ResultType::None) {
        out = Variant();
        return S_OK;
    }
    if (type == ResultType::Variant || in.IsEmpty()) {
        out = std::move(in);
        return S_OK;
    }
    VarType target = VT_EMPTY;
    switch (type) {
        case ResultType::Bstr:
            target = VT_BSTR;
            break;
        case ResultType::Long:
            target = VT_I4;
            break;
        case ResultType::Bool:
            target = VT_BOOL;
            break;
        case ResultType::Float:
            target = VT_R4;
            break;
        case ResultType::Double:
            target = VT_R8;
            break;
        case ResultType::UInt:
            target = VT_UI4;
            break;
        case ResultType::Dispatch:
            target = VT_DISPATCH;
            break;
        default:
            break;
    }
    return in.ChangeType(target, out);
}

}  // namespace

const Variant& CallArgs::operator[](size_t i) const {
    // A function-local static, so the returned reference outlives the call; indexing past the
    // passed arguments (args[2] with one argument) yields Missing rather than undefined behaviour.
    static const Variant kMissing = Variant::Missing();
    return i < values_.size() ? values_[i] : kMissing;
}

InvokeResult InvokeTableMember(
    const Dispatch& self, DISPID id, InvokeKind kind, std::vector<Variant> args,
    const std::function<Variant(const MemberInfo&, const CallArgs&)>& run) {
    const MemberInfo* member = self.FindMember(id, kind);
    std::string where = std::string(self.InterfaceName()) + ".";
    if (!member) {
        // The DISPID may exist under another invocation kind, such as a property put for a method;
        // that gets its own message.
        for (const MemberInfo& m : self.Members()) {
            if (m.id == id) {
                return DispatchError{DISP_E_MEMBERNOTFOUND,
                                     where + m.name + " cannot be invoked that way"};
            }
        }
        return DispatchError{DISP_E_MEMBERNOTFOUND,
                             where + "no member with DISPID " + std::to_string(id)};
    }
    where += member->name;

    const std::vector<ParamInfo>& params = member->params;
    // One past the last non-optional parameter, so an optional parameter before a required one
    // still counts. Example: (required, optional, required) gives 3, and two arguments fail.
    size_t required = 0;
    for (size_t i = 0; i < params.size(); ++i) {
        if (!params[i].optional) {
            required = i + 1;
        }
    }
    if (args.size() > params.size() || args.size() < required) {
        return DispatchError{DISP_E_BADPARAMCOUNT, where + " takes " + std::to_string(required) +
                                                       " to " + std::to_string(params.size()) +
                                                       " arguments, got " +
                                                       std::to_string(args.size())};
    }

    try {
        // Sized to every declared parameter, so trailing ones the caller omitted are passed as
        // Missing and the member can still index them.
        std::vector<Variant> converted(params.size());
        for (size_t i = 0; i < params.size(); ++i) {
            if (i >= args.size()) {
                converted[i] = Variant::Missing();
                continue;
            }
            HResult hr = ConvertArgument(args[i], params[i].type, converted[i]);
            if (hr != S_OK) {
                return DispatchError{hr, where + ": argument " + params[i].name + " (" +
                                             args[i].Describe() + ") is not a " +
                                             ParamTypeName(params[i].type)};
            }
        }
        // The member's result is converted after it returns; a wrong-typed result is reported even
        // though the member's side effects already happened.
        Variant result = run(*member, CallArgs(std::move(converted)));
        Variant out;
        HResult hr = ConvertResult(std::move(result), member->result, out);
        if (hr != S_OK) {
            return DispatchError{hr, where + ": result of the wrong type"};
        }
        return out;
    } catch (const std::bad_alloc&) {
        return DispatchError{E_OUTOFMEMORY, where + ": out of memory"};
    } catch (const std::exception& e) {
        return DispatchError{DISP_E_EXCEPTION, where + ": " + e.what()};
    }
}

}  // namespace zv::script
