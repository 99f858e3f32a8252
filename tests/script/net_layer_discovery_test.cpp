// The discovery members of INetLayer as a page uses them: off unless the program turns it on;
// two file and transfer objects on the loopback network find each other, the page function
// hears of it on this test's main loop, the list reads as JSON and a stop is heard as gone.
#include <glib.h>
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "script/apartment.h"
#include "script/function_object.h"
#include "script/net_layer.h"
#include "script/net_layer_discovery.h"
#include "testing/main_loop.h"
#include "testing/temp_dir.h"
#include "testing/udp_port.h"

namespace zv::script {
namespace {

using namespace std::chrono_literals;

// The page's discovery function: every call as "1 2002 李四 127.0.0.1 9002".
struct PageFunction {
    // Heard reads the list and the callback appends to it under this same lock, so the two never
    // touch the list at once, whichever thread runs the callback.
    std::mutex mutex;
    std::vector<std::string> calls;

    // Each call builds a new function object that captures this by pointer, so a PageFunction must
    // be passed afresh to every Start call.
    DispatchPtr Function() {
        return std::make_shared<FunctionObject>([this](std::vector<Variant> args) {
            std::string line;
            // Joins the arguments with single spaces: text arguments go in as they are and every
            // other argument goes in through IntegerValue, which is how a port of 9002 becomes
            // "9002".
            for (const Variant& a : args) {
                line += (line.empty() ? "" : " ") +
                        (a.IsText() ? a.TextValue() : std::to_string(a.IntegerValue()));
            }
            std::lock_guard lock(mutex);
            calls.push_back(line);
            return InvokeResult();
        });
    }
    // Needs an exact match of one whole recorded line, in any position in the list.
    bool Heard(const std::string& line) {
        std::lock_guard lock(mutex);
        return std::find(calls.begin(), calls.end(), line) != calls.end();
    }
};

class NetLayerDiscoveryTest : public ::testing::Test {
protected:
    // home_ is declared before options_, so it is built first and its folders exist when the
    // Environment is made; both layer objects share the one options_.
    NetLayerDiscoveryTest()
        : options_(settings::Environment{home_.root() + "/zv", home_.home() + "/.config",
                                         home_.home() + "/Downloads/", 13}) {
        // Apartment::Enter comes before the layers are made, and the destructor calls Leave only
        // after both have been reset, so the layers live entirely inside the apartment.
        Apartment::Enter();
        a_ = std::make_shared<CNetLayer>(options_);
        b_ = std::make_shared<CNetLayer>(options_);
    }
    ~NetLayerDiscoveryTest() override {
        a_.reset();
        b_.reset();
        // Discovery settings are set for the whole process; resetting them to nullopt puts
        // discovery back to off, so the next test starts from the same state that the first test
        // relies on.
        SetDiscoverySettings(std::nullopt);
        Apartment::Leave();
    }

    // Takes a fresh free UDP port for each test and sends only to the loopback broadcast address,
    // so both objects in this process hear each other without using any other network.
    static void UseLoopback() {
        net::DiscoverySettings settings;
        settings.udpPort = testing::FreeUdpPort();
        settings.targets = [] { return std::vector<uint32_t>{testing::kLoopbackBroadcast}; };
        SetDiscoverySettings(settings);
    }
    Variant Start(const DispatchPtr& object, PageFunction& page, Variant id, const char* name,
                  Variant port) {
        // The arguments go in page order: callback, id, name, port. value() unwraps the result, so
        // the call itself is expected to succeed even when discovery refuses and returns false.
        return object
            ->InvokeByName("StartDiscovery", InvokeKind::Method,
                           {Variant::Object(page.Function()), std::move(id), Variant::String(name),
                            std::move(port)})
            .value();
    }
    std::string List(const DispatchPtr& object) {
        // DiscoveredList is read as a property (Get) rather than called as a method.
        return object->InvokeByName("DiscoveredList", InvokeKind::Get, {}).value().TextValue();
    }
    // Runs the main loop until pred holds (at most 5 s).
    template <class Pred>
    bool RunUntil(Pred pred) {
        // Returns false on timeout, so a missing event makes the EXPECT fail instead of hanging
        // the test.
        return testing::RunMainLoopUntil(pred, 5s);
    }

    testing::TempHome home_;
    settings::CFtsOption options_;
    DispatchPtr a_;
    DispatchPtr b_;
};

TEST_F(NetLayerDiscoveryTest, OffUntilTheProgramTurnsItOnAndRefusesWhatIsNotAUser) {
    PageFunction page;
    // No settings have been set yet, so the start is refused and the list stays empty.
    EXPECT_EQ(Start(a_, page, Variant::String("1001"), "张三", Variant::Long(9001)),
              Variant::Boolean(false));
    EXPECT_EQ(List(a_), "[]");
    UseLoopback();
    // Ids of zero, one above the largest 32-bit signed value and one with non-digits are refused,
    // and so are ports outside 1 to 65535 (0 and 65536).
    const std::pair<Variant, Variant> bad[] = {
        {Variant::String("0"), Variant::Long(9001)},
        {Variant::String("2147483648"), Variant::Long(9001)},
        {Variant::String("12x"), Variant::Long(9001)},
        {Variant::String("1001"), Variant::Long(0)},
        {Variant::String("1001"), Variant::Long(65536)},
    };
    // Describe prints the refused pair so that a failure names the case.
    for (const auto& [id, port] : bad) {
        EXPECT_EQ(Start(a_, page, id, "张三", port), Variant::Boolean(false))
            << id.Describe() << " " << port.Describe();
    }
    // The same object accepts a valid start after five refusals, so a refusal leaves nothing
    // behind that blocks a later start.
    EXPECT_EQ(Start(a_, page, Variant::String("1001"), "张三", Variant::Long(9001)),
              Variant::Boolean(true));
}

TEST_F(NetLayerDiscoveryTest, TwoObjectsFindEachOtherAndTheListReadsAsJson) {
    UseLoopback();
    PageFunction pageA;
    PageFunction pageB;
    // These are ASSERTs because every wait below depends on both starts.
    ASSERT_EQ(Start(a_, pageA, Variant::String("1001"), "张三", Variant::Long(9001)),
              Variant::Boolean(true));
    // The double quote in this name checks that it is escaped in the JSON list and passed through
    // unchanged to the page function.
    ASSERT_EQ(Start(b_, pageB, Variant::String("2002"), "李\"四", Variant::Long(9002)),
              Variant::Boolean(true));
    EXPECT_TRUE(RunUntil([&] { return pageA.Heard("1 2002 李\"四 127.0.0.1 9002"); }));
    EXPECT_TRUE(RunUntil([&] { return pageB.Heard("1 1001 张三 127.0.0.1 9001"); }));
    // a_ lists only b_ and never itself; the quote in the name appears as \" and the port appears
    // as a number, not as text.
    EXPECT_EQ(List(a_), R"([{"id":"2002","name":"李\"四","address":"127.0.0.1","port":9002}])");

    // StopDiscovery returns 0; the stopped object's departure then reaches a_ as event 2 with the
    // same fields it arrived with.
    EXPECT_EQ(b_->InvokeByName("StopDiscovery", InvokeKind::Method, {}).value(), Variant::Long(0));
    EXPECT_TRUE(RunUntil([&] { return pageA.Heard("2 2002 李\"四 127.0.0.1 9002"); }));
    // The departure removes b_ from a_'s list, and the stopped b_ keeps nothing.
    EXPECT_EQ(List(a_), "[]");
    EXPECT_EQ(List(b_), "[]");
}

}  // namespace
}  // namespace zv::script
