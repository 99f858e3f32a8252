#include "script/apartment.h"

#include <glib.h>

#include <condition_variable>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace zv::script {

namespace {

// One call handed from a worker to the main thread.
struct PendingCall {
    std::function<InvokeResult()> call;
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    InvokeResult result;

    // Stores the outcome unless one is there already (Leave may have answered first).
    void Finish(InvokeResult outcome) {
        {
            std::lock_guard lock(mutex);
            if (finished) {
                return;
            }
            finished = true;
            result = std::move(outcome);
        }
        done.notify_all();
    }
};

struct ApartmentState {
    std::mutex mutex;
    bool open = false;
    std::thread::id mainThread;
    GMainContext* context = nullptr;  // referenced while open
    std::list<std::weak_ptr<PendingCall>> pending;
    // Calls handed over and not yet taken by the main thread, oldest first. The hand-over goes
    // through this queue and its lock, not through the idle source's data pointer, so that the
    // call is published to the main thread by a lock this program owns.
    std::deque<std::shared_ptr<PendingCall>> toRun;
};

ApartmentState& State() {
    static ApartmentState state;
    return state;
}

DispatchError NoApartment() {
    return DispatchError{DISP_E_EXCEPTION, "the main-thread apartment is not running"};
}

// Idle callback on the main thread: runs the oldest handed-over call (one source was attached
// per call).
gboolean RunPending(gpointer) {
    std::shared_ptr<PendingCall> call;
    {
        ApartmentState& s = State();
        std::lock_guard lock(s.mutex);
        if (s.toRun.empty())
            return G_SOURCE_REMOVE;  // taken back by Leave
        call = std::move(s.toRun.front());
        s.toRun.pop_front();
    }
    PendingCall& p = *call;
    {
        std::lock_guard lock(p.mutex);
        if (p.finished) {
            return G_SOURCE_REMOVE;  // given up by Leave
        }
    }
    InvokeResult outcome;
    try {
        outcome = p.call();
    } catch (const std::exception& e) {
        outcome = DispatchError{DISP_E_EXCEPTION, e.what()};
    }
    p.Finish(std::move(outcome));
    return G_SOURCE_REMOVE;
}

}  // namespace

void Apartment::Enter() {
    ApartmentState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.context) {
        g_main_context_unref(s.context);
    }
    GMainContext* context = g_main_context_get_thread_default();
    if (!context) {
        context = g_main_context_default();
    }
    s.context = g_main_context_ref(context);
    s.mainThread = std::this_thread::get_id();
    s.open = true;
}

void Apartment::Leave() {
    ApartmentState& s = State();
    std::list<std::weak_ptr<PendingCall>> pending;
    {
        std::lock_guard lock(s.mutex);
        s.open = false;
        s.mainThread = std::thread::id();
        if (s.context) {
            g_main_context_unref(s.context);
        }
        s.context = nullptr;
        pending.swap(s.pending);
        s.toRun.clear();
    }
    for (auto& weak : pending) {
        if (auto call = weak.lock()) {
            call->Finish(NoApartment());
        }
    }
}

bool Apartment::IsMainThread() {
    ApartmentState& s = State();
    std::lock_guard lock(s.mutex);
    return s.open && s.mainThread == std::this_thread::get_id();
}

InvokeResult Apartment::Invoke(std::function<InvokeResult()> call) {
    if (IsMainThread()) {
        return call();
    }

    auto pending = std::make_shared<PendingCall>();
    pending->call = std::move(call);
    ApartmentState& s = State();
    {
        std::lock_guard lock(s.mutex);
        if (!s.open) {
            return NoApartment();
        }
        s.pending.remove_if([](const std::weak_ptr<PendingCall>& w) { return w.expired(); });
        s.pending.push_back(pending);
        s.toRun.push_back(pending);
        // An idle source, never g_main_context_invoke: that would run the call right here on
        // the worker whenever the main loop is not iterating at this moment.
        GSource* source = g_idle_source_new();
        g_source_set_priority(source, G_PRIORITY_DEFAULT);
        g_source_set_callback(source, RunPending, nullptr, nullptr);
        g_source_attach(source, s.context);
        g_source_unref(source);
    }
    std::unique_lock lock(pending->mutex);
    pending->done.wait(lock, [&] { return pending->finished; });
    return std::move(pending->result);
}

InvokeResult Apartment::CallFunction(const DispatchPtr& function, std::vector<Variant> args) {
    if (!function) {
        return DispatchError{DISP_E_MEMBERNOTFOUND, "no function object to call"};
    }
    return Invoke([function, args = std::move(args)]() mutable {
        return function->Invoke(DISPID_VALUE, InvokeKind::Method, std::move(args));
    });
}

}  // namespace zv::script
