#include "script/dispatch.h"

namespace zv::script {

namespace {

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    }
    return true;
}

}  // namespace

std::optional<DISPID> FindIdOfName(std::span<const MemberInfo> members, std::string_view name) {
    for (const MemberInfo& m : members) {
        if (m.name == name)
            return m.id;
    }
    for (const MemberInfo& m : members) {
        if (EqualsNoCase(m.name, name))
            return m.id;
    }
    return std::nullopt;
}

std::optional<DISPID> Dispatch::GetIdOfName(std::string_view name) const {
    return FindIdOfName(Members(), name);
}

InvokeResult Dispatch::InvokeByName(std::string_view name, InvokeKind kind,
                                    std::vector<Variant> args) {
    std::optional<DISPID> id = GetIdOfName(name);
    if (!id) {
        return DispatchError{DISP_E_UNKNOWNNAME, "unknown name '" + std::string(name) + "' on " +
                                                     std::string(InterfaceName())};
    }
    return Invoke(*id, kind, std::move(args));
}

const MemberInfo* Dispatch::FindMember(DISPID id, InvokeKind kind) const {
    const MemberInfo* found = nullptr;
    for (const MemberInfo& m : Members()) {
        if (m.id != id || !Admits(kind, m.kind))
            continue;
        // A request for "method or read" prefers the method row.
        if (!found || m.kind == InvokeKind::Method)
            found = &m;
    }
    return found;
}

}  // namespace zv::script
