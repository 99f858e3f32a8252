/*
 * Tests Apartment, which runs calls on page function objects on the main thread. A call from a
 * worker thread is handed to the main GLib loop, and the worker blocks until the main thread has
 * run it, so the worker gets its answer only while that loop iterates. A call made on the main
 * thread runs at once. Failures come back as errors in the InvokeResult. Leave fails any waiting
 * calls and all later calls with DISP_E_EXCEPTION.
 */
#include "script/apartment.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace zv::script {
namespace {

// Stands in for a page function object: its default member runs "the page function".
class PageFunction : public Dispatch {
public:
    InvokeResult Invoke(DISPID id, InvokeKind kind, std::vector<Variant> args) override {
        // Only a method call on DISPID_VALUE is answered, with the sum of the arguments as longs;
        // an argument that does not convert counts as 0. The worker test passes {i, "1"} and gets
        // i + 1, so the string converts.
        if (id != DISPID_VALUE || kind != InvokeKind::Method) {
            return DispatchError{DISP_E_MEMBERNOTFOUND, "only the default member"};
        }
        calledOn = std::this_thread::get_id();
        ++calls;
        int32_t sum = 0;
        for (const Variant& a : args) {
            sum += a.ToLong().value_or(0);
        }
        return Variant::Long(sum);
    }
    // Written by whichever thread runs the call and read by the test thread afterwards.
    std::atomic<std::thread::id> calledOn;
    std::atomic<int> calls = 0;
};

// A main loop on this thread with the apartment entered, for one test.
class ApartmentTest : public ::testing::Test {
protected:
    ApartmentTest() : loop_(g_main_loop_new(nullptr, FALSE)) { Apartment::Enter(); }
    ~ApartmentTest() override {
        Apartment::Leave();
        g_main_loop_unref(loop_);
    }

    // Runs the main loop until `worker` has finished (and at most a few seconds).
    void RunWhile(std::function<void()> worker) {
        // The worker quits the loop itself when it is done. Until then the loop must run on this
        // thread, because that is where the worker's calls are executed.
        std::thread thread([&] {
            worker();
            g_main_loop_quit(loop_);
        });
        // A 10-second guard fails the test and stops the loop, so a stuck worker cannot hang the
        // run.
        guint guard = g_timeout_add_seconds(
            10,
            [](gpointer loop) {
                ADD_FAILURE() << "the worker did not finish";
                g_main_loop_quit(static_cast<GMainLoop*>(loop));
                return G_SOURCE_REMOVE;
            },
            loop_);
        g_main_loop_run(loop_);
        g_source_remove(guard);
        thread.join();
    }

    GMainLoop* loop_;
};

TEST_F(ApartmentTest, WorkerCallsAFunctionObjectOnTheMainThread) {
    auto function = std::make_shared<PageFunction>();
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<InvokeResult> results;
    bool workerWasMain = true;
    RunWhile([&] {
        workerWasMain = Apartment::IsMainThread();
        for (int i = 0; i < 20; ++i) {
            results.push_back(
                Apartment::CallFunction(function, {Variant::Long(i), Variant::String("1")}));
        }
    });
    EXPECT_FALSE(workerWasMain);
    EXPECT_EQ(function->calls, 20);
    EXPECT_EQ(function->calledOn.load(), mainThread);
    ASSERT_EQ(results.size(), 20u);
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(results[i].ok());
        EXPECT_EQ(results[i].value(), Variant::Long(i + 1));
    }
}

TEST_F(ApartmentTest, MainThreadCallsRunAtOnce) {
    auto function = std::make_shared<PageFunction>();
    EXPECT_TRUE(Apartment::IsMainThread());
    InvokeResult r = Apartment::CallFunction(function, {Variant::Long(4)});
    EXPECT_EQ(r.value(), Variant::Long(4));
    EXPECT_EQ(function->calledOn.load(), std::this_thread::get_id());
    // A null function object is answered with DISP_E_MEMBERNOTFOUND rather than being called.
    EXPECT_EQ(Apartment::CallFunction(nullptr, {}).error().code, DISP_E_MEMBERNOTFOUND);
}

TEST_F(ApartmentTest, ErrorsOfTheCallReachTheWorker) {
    auto function = std::make_shared<PageFunction>();
    InvokeResult wrongKind;
    InvokeResult thrown;
    RunWhile([&] {
        wrongKind = Apartment::Invoke([&] { return function->Invoke(1, InvokeKind::Get, {}); });
        // An error the call returns reaches the worker unchanged, while an exception thrown on the
        // main thread becomes DISP_E_EXCEPTION.
        thrown = Apartment::Invoke([]() -> InvokeResult { throw std::runtime_error("page"); });
    });
    EXPECT_EQ(wrongKind.error().code, DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(thrown.error().code, DISP_E_EXCEPTION);
}

TEST_F(ApartmentTest, LeavingReleasesWaitingWorkers) {
    // The main thread never iterates its loop here: the worker waits until Leave.
    auto function = std::make_shared<PageFunction>();
    std::atomic<bool> started = false;
    InvokeResult result;
    std::thread worker([&] {
        started = true;
        result = Apartment::CallFunction(function, {});
    });
    while (!started) {
        std::this_thread::yield();
    }
    // The pause gives the worker time to queue its call and start waiting before Leave.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Apartment::Leave();
    worker.join();
    EXPECT_EQ(result.error().code, DISP_E_EXCEPTION);
    // The queued call does not run later either, and new calls fail at once.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    // Draining every pending source first shows that the queued call was dropped, not merely
    // delayed.
    EXPECT_EQ(function->calls, 0);
    std::thread late([&] { result = Apartment::CallFunction(function, {}); });
    late.join();
    EXPECT_EQ(result.error().code, DISP_E_EXCEPTION);
}

}  // namespace
}  // namespace zv::script
