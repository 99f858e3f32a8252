#pragma once

#include <functional>
#include <vector>

#include "script/dispatch.h"

namespace zv::script {

/// The main-thread apartment: every scriptable object and every page function object is
/// called on the main thread, which runs the GLib main loop. A worker thread hands its call to
/// the main thread and blocks until the call has run there (while the main thread waits for
/// something else, it keeps serving these calls as long as it iterates its main context).
///
/// Process-wide, as a single-threaded apartment is. A worker must never hold a
/// lock the main thread needs while it waits here.
class Apartment {
public:
    /// Makes the calling thread the main thread; calls from workers are served by the main
    /// context of this thread (its thread-default context, else the global default one).
    static void Enter();

    /// Stops serving: callers waiting now and later get an error instead of a result. The
    /// main thread calls this before its loop ends for good, so no worker waits forever.
    static void Leave();

    /// True on the main thread (after Enter).
    static bool IsMainThread();

    /// Runs `call` on the main thread and returns its result: at once on the main thread,
    /// otherwise queued to the main context while the caller waits. DISP_E_EXCEPTION when
    /// there is no apartment (before Enter, after Leave).
    static InvokeResult Invoke(std::function<InvokeResult()> call);

    /// Calls a page function object with DISPID_VALUE as a method, on the main thread. A null
    /// object gives DISP_E_MEMBERNOTFOUND.
    static InvokeResult CallFunction(const DispatchPtr& function, std::vector<Variant> args);
};

}  // namespace zv::script
