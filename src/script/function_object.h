#pragma once

#include <functional>
#include <vector>

#include "script/dispatch.h"

namespace zv::script {

/// A function object made from native code: its default member (DISPID_VALUE, called as a
/// method or read) runs the given function. Stands in for a page function wherever native code
/// or a test needs one; like a page function, only the main-thread apartment calls it.
class FunctionObject : public Dispatch {
public:
    /// The function receives the arguments in natural order.
    using Function = std::function<InvokeResult(std::vector<Variant>)>;

    /// Wraps `function`.
    explicit FunctionObject(Function function) : function_(std::move(function)) {}

    /// Runs the function for DISPID_VALUE; DISP_E_MEMBERNOTFOUND for any other member or a put.
    InvokeResult Invoke(DISPID id, InvokeKind kind, std::vector<Variant> args) override;

private:
    Function function_;
};

}  // namespace zv::script
