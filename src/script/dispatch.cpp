/*
 * Implements the name look-up and member selection that Dispatch objects share. InvokeByName
 * resolves a name through GetIdOfName, then passes the DISPID to the object's own Invoke.
 */
#include "script/dispatch.h"

#include "base/strings.h"

namespace zv::script {

// Two passes, so an exact spelling wins over a case-insensitive match even one that sits earlier
// in the table; a name that matches neither gives nothing.
std::optional<DISPID> FindIdOfName(std::span<const MemberInfo> members, std::string_view name) {
    for (const MemberInfo& m : members) {
        if (m.name == name) {
            return m.id;
        }
    }
    for (const MemberInfo& m : members) {
        if (base::EqualsIgnoreCase(m.name, name)) {
            return m.id;
        }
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
        // A property's get and put rows share one DISPID, so the kind filter picks between them;
        // among admitted rows the first is kept unless a later Method row replaces it.
        if (m.id != id || !Admits(kind, m.kind)) {
            continue;
        }
        // A request for "method or read" prefers the method row.
        if (!found || m.kind == InvokeKind::Method) {
            found = &m;
        }
    }
    return found;
}

}  // namespace zv::script
