/*
 * Answers a call on the default member by running the wrapped native function, and refuses every
 * other member or kind of call.
 */
#include "script/function_object.h"

namespace zv::script {

InvokeResult FunctionObject::Invoke(DISPID id, InvokeKind kind, std::vector<Variant> args) {
    if (id != DISPID_VALUE || !Admits(kind, InvokeKind::Method | InvokeKind::Get)) {
        return DispatchError{DISP_E_MEMBERNOTFOUND, "a function object has only its call"};
    }
    // Whatever the function returns, value or error, goes back to the caller as it is.
    return function_(std::move(args));
}

}  // namespace zv::script
