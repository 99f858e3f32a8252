// The script HTTP request object as the page drives it: synchronous and asynchronous requests,
// with the change handler always called on the main thread.
#include "script/xml_http.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <thread>

#include "fixtures/test_web_server.h"
#include "script/apartment.h"
#include "script/function_object.h"

namespace zv::script {
namespace {

// The constructor enters the apartment before the request object is used and installs the handler
// through a Put of onreadystatechange; the destructor leaves the apartment again.
class XmlHttpTest : public ::testing::Test {
protected:
    XmlHttpTest() {
        Apartment::Enter();
        // On each call the handler asserts that it is running on the thread that built the
        // fixture, then records the current readyState.
        handler_ = std::make_shared<FunctionObject>([this](std::vector<Variant>) {
            EXPECT_EQ(std::this_thread::get_id(), mainThread_);
            states_.push_back(static_cast<int>(Get("readyState").IntegerValue()));
            return InvokeResult(Variant());
        });
        Call("onreadystatechange", {Variant::Object(handler_)}, InvokeKind::Put);
    }
    ~XmlHttpTest() override { Apartment::Leave(); }

    Variant Call(const std::string& name, std::vector<Variant> args,
                 InvokeKind kind = InvokeKind::Method) {
        InvokeResult r = request_->InvokeByName(name, kind, std::move(args));
        EXPECT_TRUE(r.ok()) << name;
        return r.ok() ? r.value() : Variant();
    }
    Variant Get(const std::string& name) { return Call(name, {}, InvokeKind::Get); }

    // Runs the main loop until the handler has seen the request done (or 10 s have passed).
    void WaitUntilDone() {
        // Asynchronous callbacks reach the handler only while the default GLib context is
        // iterated, so the loop pumps it without blocking until state 4 is recorded or 10 s pass.
        const gint64 deadline = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
        while ((states_.empty() || states_.back() != 4) && g_get_monotonic_time() < deadline) {
            g_main_context_iteration(nullptr, FALSE);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // POST requests get "got " followed by their body; any other method gets a fixed text.
    testing::TestWebServer server_{[](const testing::ReceivedRequest& request) {
        testing::FixtureReply reply;
        reply.headers = {{"Content-Type", "text/plain"}};
        reply.body = request.method == "POST" ? "got " + request.body : "你好";
        return reply;
    }};
    // mainThread_ is captured while the fixture is built, on the test's own thread.
    std::thread::id mainThread_ = std::this_thread::get_id();
    std::shared_ptr<CYXmlHttp> request_ = std::make_shared<CYXmlHttp>();
    std::shared_ptr<FunctionObject> handler_;
    std::vector<int> states_;
};

TEST_F(XmlHttpTest, SynchronousGet) {
    // The third argument false makes send block, so the state and response can be read right after
    // it returns.
    Call("open",
         {Variant::String("GET"), Variant::String(server_.Url("/x")), Variant::Boolean(false)});
    Call("send", {});
    EXPECT_EQ(Get("readyState"), Variant::Long(4));
    EXPECT_EQ(Get("status"), Variant::Long(200));
    EXPECT_EQ(Get("responseText"), Variant::String("你好"));
    EXPECT_NE(Call("getAllResponseHeaders", {}).TextValue().find("Content-Type: text/plain"),
              std::string::npos);
    // The handler sees states 1, 2 and 4, with no 3 in between.
    EXPECT_EQ(states_, (std::vector<int>{1, 2, 4}));
    // Reading the property back returns the very handler object that was stored.
    EXPECT_EQ(Get("onreadystatechange").ObjectValue(), handler_);
}

TEST_F(XmlHttpTest, AsynchronousPostCallsBackOnTheMainThread) {
    // With no third argument open is asynchronous, so the test must pump the loop before reading
    // the result.
    Call("open", {Variant::String("POST"), Variant::String(server_.Url("/p"))});
    Call("setRequestHeader", {Variant::String("X-Zv"), Variant::String("1")});
    Call("send", {Variant::String("a=1")});
    WaitUntilDone();
    EXPECT_EQ(Get("responseText"), Variant::String("got a=1"));
    EXPECT_EQ(states_, (std::vector<int>{1, 2, 4}));
    // The custom header reaches the server on the single request that was sent.
    ASSERT_EQ(server_.RequestCount(), 1u);
    EXPECT_EQ(server_.Requests()[0].Header("X-Zv"), "1");
}

TEST_F(XmlHttpTest, FailedConnectionEndsInStateFourWithEmptyText) {
    // A connection to this local port fails; the request still ends in state 4 with an empty
    // response text.
    Call("open", {Variant::String("GET"), Variant::String("http://127.0.0.1:9/")});
    Call("send", {});
    WaitUntilDone();
    EXPECT_EQ(Get("readyState"), Variant::Long(4));
    EXPECT_EQ(Get("responseText"), Variant::String(""));
    EXPECT_EQ(states_.back(), 4);
}

}  // namespace
}  // namespace zv::script
