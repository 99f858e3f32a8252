// The transfer members of INetLayer and IConnection as a page uses them: two file and transfer
// objects in one process, the server event function and the callbacks run on this test's main
// loop through the apartment.
#include <glib.h>
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "base/encoding.h"
#include "base/md5_text.h"

#include "script/apartment.h"
#include "script/connection.h"
#include "script/function_object.h"
#include "script/net_layer.h"
#include "script/net_layer_transfer.h"
#include "testing/main_loop.h"
#include "testing/recording_message_box.h"
#include "testing/temp_dir.h"
#include "transfer/transfer_fixture.h"
#include "transfer/transfer_list.h"
#include "transfer/y_socket.h"

namespace zv::script {
namespace {

using namespace std::chrono_literals;

// A free port of 127.0.0.1 at this moment.
int FreePort() {
    // Listening on port 0 lets the system pick the port, which is read back before the probe goes
    // out of scope with the function, so another listener may take it before the caller binds it.
    transfer::YSocket<char> probe;
    probe.Listen(0, 1);
    return probe.LocalPort();
}

// The page's server event function: answers the user id and folder, logs every call.
struct PageEvents {
    // Answered to event 92, the user-id question; the receive server compares it with each
    // request's ri header.
    std::string userId = "u1";
    // Answered to event 93, the folder question; set by the fixture to a folder inside the
    // temporary home before the server starts.
    std::string folder;
    // CallsOf can read calls while the event function may be adding to it, so both take this lock.
    std::mutex mutex;
    std::vector<std::vector<Variant>> calls;

    DispatchPtr Function() {
        // The function captures this, so it must not outlive the PageEvents; the fixture's
        // destructor resets both network objects before its members are destroyed.
        return std::make_shared<FunctionObject>([this](std::vector<Variant> args) {
            std::lock_guard lock(mutex);
            calls.push_back(args);
            // The event number is the first argument (at throws if there is none); events other
            // than 92 and 93 are logged and get an empty result.
            const int64_t event = args.at(0).IntegerValue();
            if (event == 92) {
                return InvokeResult(Variant::String(userId));
            }
            if (event == 93) {
                return InvokeResult(Variant::String(folder));
            }
            return InvokeResult();
        });
    }
    // Returns copies of the matching calls so the caller can check them without holding the lock.
    std::vector<std::vector<Variant>> CallsOf(int event) {
        std::lock_guard lock(mutex);
        std::vector<std::vector<Variant>> some;
        for (const auto& c : calls) {
            if (c.at(0).IntegerValue() == event) {
                some.push_back(c);
            }
        }
        return some;
    }
};

class NetLayerTransferTest : public ::testing::Test {
protected:
    // options_ is built from Env(), which reads home_; home_ is declared before options_, so the
    // temporary home already exists when Env() runs. The port is chosen and the folder set before
    // either network object is made, so both objects share that port.
    NetLayerTransferTest() : options_(Env()) {
        Apartment::Enter();
        options_.port = FreePort();
        events_.folder = home_.root() + "/from42";
        receiver_ = std::make_shared<CNetLayer>(options_, records_.Store());
        sender_ = std::make_shared<CNetLayer>(options_, records_.Store());
    }
    // Both objects are released before Apartment::Leave, so they are torn down while this thread
    // is still in the apartment.
    ~NetLayerTransferTest() override {
        receiver_.reset();
        sender_.reset();
        Apartment::Leave();
    }

    // Returns the raw result so a test can check ok() itself; Get instead records a failure that
    // names the property.
    InvokeResult Call(const DispatchPtr& object, const char* name, std::vector<Variant> args,
                      InvokeKind kind = InvokeKind::Method) {
        return object->InvokeByName(name, kind, std::move(args));
    }
    Variant Get(const DispatchPtr& object, const char* name, std::vector<Variant> args = {}) {
        InvokeResult r = object->InvokeByName(name, InvokeKind::Get, std::move(args));
        EXPECT_TRUE(r.ok()) << name;
        return r.value();
    }
    // Runs the main loop until pred holds (at most 60 s).
    template <class Pred>
    bool RunUntil(Pred pred) {
        // Pumping the main loop is what lets callbacks queued through the apartment run on this
        // thread.
        return testing::RunMainLoopUntil(pred, 60s);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(options_.port) + "/"; }
    settings::Environment Env() const {
        // All the folders lie under the temporary home, so a CFtsOption built again from Env()
        // reads back exactly what options_.Save() wrote.
        return {home_.root() + "/zv", home_.home() + "/.config", home_.home() + "/Downloads/", 13};
    }
    // The flag is passed as Missing when not given; a flag of -1 only asks whether the server
    // listens.
    Variant StartServer(Variant flag = Variant::Missing()) {
        return Call(receiver_, "StartServer", {Variant::Object(events_.Function()), flag}).value();
    }

    testing::TempHome home_;
    testing::RecordingMessageBox messages_;
    settings::CFtsOption options_;
    transfer::OwnedRecordStore records_;
    PageEvents events_;
    DispatchPtr receiver_;
    DispatchPtr sender_;
};

TEST_F(NetLayerTransferTest, StartServerAnswersTheStatusAndRefusesASecondStart) {
    // A status query before any real start reports false and starts nothing.
    EXPECT_EQ(StartServer(Variant::Long(-1)), Variant::Boolean(false));  // nothing listens yet
    EXPECT_EQ(StartServer(), Variant::Boolean(true));
    EXPECT_EQ(StartServer(Variant::Long(-1)), Variant::Boolean(true));
    ::testing::internal::CaptureStderr();
    // A second real start is refused, and the stderr text is captured to check the logged reason.
    EXPECT_EQ(StartServer(Variant::String("again")), Variant::Boolean(false));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("MainServer oreadly exisit"),
              std::string::npos);
    // After StopServer the status query is false again and a fresh start succeeds.
    EXPECT_EQ(Call(receiver_, "StopServer", {}).value(), Variant::Long(0));
    EXPECT_EQ(StartServer(Variant::Long(-1)), Variant::Boolean(false));
    EXPECT_EQ(StartServer(), Variant::Boolean(true));
}

TEST_F(NetLayerTransferTest, AFileSentBetweenTwoObjectsIsSeenThroughBothViews) {
    ASSERT_EQ(StartServer(), Variant::Boolean(true));
    // Read before the send, so the later check of count + 1 holds whatever count was already
    // there.
    const int32_t countBefore =
        static_cast<int32_t>(Get(receiver_, "nRecvTotFilesNumber").IntegerValue());
    const std::string path = home_.root() + "/report.bin";
    const std::string content = testing::PatternBytes(3 << 20);
    testing::WriteFile(path, content);
    // PostFiles returns an IConnection view at once; the upload goes on elsewhere, and the test
    // pumps the main loop until isOver turns 1.
    InvokeResult posted = Call(
        sender_, "PostFiles",
        {Variant::String(Url()), Variant::String(path), Variant::String("si=42&ri=u1&msgid=5")});
    ASSERT_TRUE(posted.ok());
    const DispatchPtr sent = posted.value().ObjectValue();
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->InterfaceName(), "IConnection");
    ASSERT_TRUE(RunUntil([&] { return Get(sent, "isOver") == Variant::Long(1); }));
    // A success reads "1" and the msgid taken from the query string "msgid=5".
    EXPECT_EQ(Get(sent, "sError"), Variant::String("1\r\n{msgid:5}"));
    EXPECT_EQ(Get(sent, "isError"), Variant::Long(0));
    EXPECT_EQ(Get(sent, "Percent"), Variant::Double(100.0));
    EXPECT_EQ(Get(sent, "FileSize"), Variant::DecimalUnsigned(content.size()));
    EXPECT_EQ(Get(sent, "CompleteSize"), Variant::DecimalUnsigned(content.size()));
    // A sent record reports the text "PostFile" here instead of an address.
    EXPECT_EQ(Get(sent, "IPAddress"), Variant::String("PostFile"));
    EXPECT_EQ(Get(sent, "FileTitle"), Variant::String(path));
    EXPECT_EQ(Get(sent, "type"), Variant::Long(2));
    EXPECT_EQ(Get(sent, "isActive"), Variant::Long(1));
    EXPECT_NE(Get(sent, "EndTime"), Variant::String(""));
    // Only the file name is hashed, not the full path.
    EXPECT_EQ(Get(sent, "FilePathMD5"), Variant::String(base::Md5TextOf("report.bin")));

    // The receiving page learns of the new record by polling.
    const Variant seq = Call(receiver_, "GetNewConnectionSeq", {}).value();
    ASSERT_GT(seq.IntegerValue(), 0);
    EXPECT_EQ(Call(receiver_, "GetNewConnectionSeq", {}).value(), Variant::Long(-1));
    EXPECT_EQ(Get(receiver_, "nRecvTotFilesNumber"), Variant::Long(countBefore + 1));
    const DispatchPtr received = Get(receiver_, "Connections", {seq}).ObjectValue();
    ASSERT_TRUE(received);
    // The received record's own result carries msgid -1, while HostName keeps the sender's msgid
    // and si.
    EXPECT_EQ(Get(received, "sError"), Variant::String("1\r\n{msgid:-1}"));
    EXPECT_EQ(Get(received, "HostName"), Variant::String("{msgid:5,si:42}"));
    EXPECT_EQ(Get(received, "FileSavePath"), Variant::String(events_.folder + "/report.bin"));
    EXPECT_EQ(Get(received, "ServerIPAddress"), Variant::String("127.0.0.1"));
    EXPECT_EQ(Get(received, "type"), Variant::Long(0));
    EXPECT_EQ(testing::ReadFile(events_.folder + "/report.bin"), content);
    // A sequence number with no record gives no object.
    EXPECT_FALSE(Get(receiver_, "Connections", {Variant::Long(-1)}).ObjectValue());
    // The page's own texts on a view.
    ASSERT_TRUE(Call(received, "sID", {Variant::String("row7")}, InvokeKind::Put).ok());
    EXPECT_EQ(Get(received, "sID"), Variant::String("row7"));
    // A 60-character HostName written by the page reads back cut to 40 characters.
    ASSERT_TRUE(
        Call(received, "HostName", {Variant::String(std::string(60, 'h'))}, InvokeKind::Put).ok());
    EXPECT_EQ(Get(received, "HostName"), Variant::String(std::string(40, 'h')));

    // The folder question carried the sender id.
    const auto folders = events_.CallsOf(93);
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders[0].at(1), Variant::Long(42));
    EXPECT_EQ(folders[0].size(), 5u);
    EXPECT_TRUE(folders[0].at(4).IsMissing());
}

TEST_F(NetLayerTransferTest, ProbesAndMessagesGoThroughTestCmdAndTheEventFunction) {
    ASSERT_EQ(StartServer(), Variant::Boolean(true));
    std::mutex mutex;
    std::vector<std::vector<Variant>> answers;
    auto callback = std::make_shared<FunctionObject>([&](std::vector<Variant> args) {
        std::lock_guard lock(mutex);
        answers.push_back(args);
        return InvokeResult();
    });
    // TestCMD returns at once; the probe's outcome arrives later through callback, together with
    // the tag "p1".
    const auto probe = [&](const std::string& url, const std::string& header) {
        return Call(sender_, "TestCMD",
                    {Variant::String(url), Variant::Object(callback), Variant::String("p1"),
                     Variant::String(header)})
            .value();
    };
    // The call itself answers false; the result "1" for the right user comes through the callback.
    EXPECT_EQ(probe(Url(), "CMD2: TestLanUser\r\nri: u1\r\n"), Variant::Boolean(false));
    ASSERT_TRUE(RunUntil([&] {
        std::lock_guard lock(mutex);
        return answers.size() == 1;
    }));
    // A wrong user makes the callback receive an empty string.
    probe(Url(), "CMD2: TestLanUser\r\nri: other\r\n");
    ASSERT_TRUE(RunUntil([&] {
        std::lock_guard lock(mutex);
        return answers.size() == 2;
    }));
    // A fresh port where nothing listens makes the callback receive false.
    probe("http://127.0.0.1:" + std::to_string(FreePort()) + "/", "CMD2: TestLanUser\r\n");
    ASSERT_TRUE(RunUntil([&] {
        std::lock_guard lock(mutex);
        return answers.size() == 3;
    }));
    EXPECT_EQ(answers[0], (std::vector<Variant>{Variant::String("1"), Variant::String("p1")}));
    EXPECT_EQ(answers[1], (std::vector<Variant>{Variant::String(""), Variant::String("p1")}));
    EXPECT_EQ(answers[2], (std::vector<Variant>{Variant::Boolean(false), Variant::String("p1")}));

    // A message, as the page posts it with its request object.
    testing::RawClient client(static_cast<uint16_t>(options_.port));
    // The body goes over the wire in GB18030, and the page receives the message in UTF-8.
    const std::string text = base::Utf8ToGb18030("会议改到三点");
    client.Send(
        testing::RequestHead(
            {{"CMD2", "SendMsg"}, {"ri", "u1"}, {"Content-Length", std::to_string(text.size())}}) +
        text);
    std::string reply;
    // ReadAll blocks, so it runs on another thread while the main loop is pumped; that lets the
    // event function, which runs on this thread, be called during the exchange.
    std::thread reader([&] { reply = client.ReadAll(20s); });
    ASSERT_TRUE(RunUntil([&] { return !events_.CallsOf(89).empty(); }));
    reader.join();
    EXPECT_EQ(reply, "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n1");
    // For event 89 the third argument is the peer's address and the fourth the message text.
    const auto message = events_.CallsOf(89).at(0);
    EXPECT_EQ(message.at(2), Variant::String("127.0.0.1"));
    EXPECT_EQ(message.at(3), Variant::String("会议改到三点"));
}

TEST_F(NetLayerTransferTest, StopCancelsARunningSendAndAMissingFileSendsNothing) {
    // A file that cannot be found gives false instead of a view, and no upload starts.
    EXPECT_EQ(Call(sender_, "PostFiles",
                   {Variant::String(Url()), Variant::String(home_.root() + "/missing"),
                    Variant::String("ri=u1")})
                  .value(),
              Variant::Boolean(false));

    // A peer that takes the head and then reads nothing more: the send stalls until stopped.
    transfer::YSocket<char> listener;
    // The listener accepts but never reads, so a 64 MB body fills the socket buffers and the send
    // stalls part way.
    listener.Listen(0, 5);
    const std::string path = home_.root() + "/big.bin";
    testing::WriteFile(path, std::string(64 << 20, 'x'));
    const DispatchPtr sent =
        Call(sender_, "PostFiles",
             {Variant::String("http://127.0.0.1:" + std::to_string(listener.LocalPort()) + "/"),
              Variant::String(path), Variant::String("ri=u1&msgid=1")})
            .value()
            .ObjectValue();
    ASSERT_TRUE(sent);
    transfer::YSocket<char> peer;
    ASSERT_TRUE(listener.Accept(peer));
    // Waiting until some bytes have been counted makes sure Stop reaches a send that is really
    // under way.
    ASSERT_TRUE(RunUntil([&] { return Get(sent, "CompleteSize") != Variant::DecimalUnsigned(0); }));
    // Stop answers 1 on a view that has a record; the record-less view below answers 0.
    EXPECT_EQ(Call(sent, "Stop", {}).value(), Variant::Long(1));
    ASSERT_TRUE(RunUntil([&] { return Get(sent, "isOver") == Variant::Long(1); }));
    EXPECT_EQ(Get(sent, "sError"), Variant::String("0\r\n您已取消"));
    EXPECT_EQ(Get(sent, "isError"), Variant::Long(1));
    // A cancelled send leaves EndTime empty, unlike the finished send in the test above.
    EXPECT_EQ(Get(sent, "EndTime"), Variant::String(""));

    // A view made by ProgID has no record.
    auto empty = std::make_shared<CConnection>();
    // Without a record the view answers -1 for Percent and Speed and empty texts.
    EXPECT_EQ(Get(empty, "Percent"), Variant::Double(-1));
    EXPECT_EQ(Get(empty, "Speed"), Variant::Long(-1));
    EXPECT_EQ(Get(empty, "isActive"), Variant::Long(0));
    EXPECT_EQ(Get(empty, "sError"), Variant::String(""));
    EXPECT_EQ(Get(empty, "FilePathMD5"), Variant::String(""));
    EXPECT_EQ(Call(empty, "Stop", {}).value(), Variant::Long(0));
}

// A port that cannot be opened is neither saved nor taken, the running server keeps its port,
// and the reason is told; a free port moves the server and is saved.
TEST_F(NetLayerTransferTest, ChangePortTriesThePortBeforeItMovesTheServer) {
    ASSERT_EQ(StartServer(), Variant::Boolean(true));
    const int oldPort = options_.port;
    // The squatter keeps a port busy for the whole test, both for ChangePort and for the failed
    // start at the end.
    transfer::YSocket<char> squatter;
    squatter.Listen(0, 1);
    const int busy = squatter.LocalPort();
    // ChangePort answers an empty text on success and the reason otherwise.
    auto change = [&](Variant port) {
        return Call(receiver_, "ChangePort", {std::move(port)}).value().TextValue();
    };
    const std::vector<std::pair<Variant, std::string>> refused = {
        {Variant::Long(busy), "端口 " + std::to_string(busy) + " 已被占用"},
        {Variant::String(std::to_string(busy)), "端口 " + std::to_string(busy) + " 已被占用"},
        {Variant::Long(0), "端口必须是 1 到 65535 之间的整数"},
        {Variant::Long(70000), "端口必须是 1 到 65535 之间的整数"},
        {Variant::String("http"), "端口必须是 1 到 65535 之间的整数"},
        {Variant(), "端口必须是 1 到 65535 之间的整数"},
    };
    // Saving first means that a CFtsOption read back from disk shows whether a refused port was
    // written.
    options_.Save();
    for (const auto& [port, reason] : refused) {
        EXPECT_EQ(change(port), reason) << port.Describe();
        EXPECT_EQ(options_.port, oldPort);
        EXPECT_EQ(settings::CFtsOption(Env()).port, oldPort);
        // A connection to the old port proves the server stayed where it was.
        EXPECT_TRUE(testing::RawClient(oldPort).ok()) << "the server left its old port";
    }
    const int freePort = FreePort();
    // A free port moves the server, updates options_ and is saved.
    EXPECT_EQ(change(Variant::Long(freePort)), "");
    EXPECT_EQ(options_.port, freePort);
    EXPECT_EQ(settings::CFtsOption(Env()).port, freePort);
    EXPECT_TRUE(testing::RawClient(freePort).ok());
    EXPECT_EQ(StartServer(Variant::Long(-1)), Variant::Boolean(true));
    EXPECT_EQ(Get(receiver_, "ListenError").TextValue(), "");

    // A start on a port taken by someone else says why it does not listen.
    EXPECT_EQ(Call(receiver_, "StopServer", {}).value(), Variant::Long(0));
    // Setting the port directly skips ChangePort's check, so the start itself fails; its return
    // value is ignored and the status query shows it.
    options_.port = busy;
    StartServer();
    EXPECT_EQ(StartServer(Variant::Long(-1)), Variant::Boolean(false));
    EXPECT_EQ(Get(receiver_, "ListenError").TextValue(),
              "端口 " + std::to_string(busy) + " 已被占用");
}

// The router port mapping runs only when the user turned it on.
TEST_F(NetLayerTransferTest, ThePortIsMappedOnTheRouterOnlyWhenTurnedOn) {
    std::atomic<int> mapped{0};
    // The worker is replaced by a counter, so the test sees how many times mapping ran; only the
    // second start, after portMapping is set to "1", should count.
    SetPortMappingWorker([&mapped](uint16_t, const std::atomic<bool>&) { mapped.fetch_add(1); });
    ASSERT_EQ(StartServer(), Variant::Boolean(true));
    Call(receiver_, "StopServer", {});
    Call(receiver_, "SetConfig", {Variant::String("portMapping"), Variant::String("1")});
    ASSERT_EQ(StartServer(), Variant::Boolean(true));
    Call(receiver_, "StopServer", {});
    receiver_.reset();  // joins the mapping worker
    // Restores the default so that no later test calls a lambda holding this test's local counter.
    SetPortMappingWorker(nullptr);
    EXPECT_EQ(mapped.load(), 1);
}

// What the page's answer to the folder question means to the receive server: old pages that
// answer with a folder or nothing keep working; false refuses; a number asks for patience.
TEST(ServerEventAnswers, EachKindOfPageValueHasItsOwnMeaning) {
    using Kind = transfer::EventAnswer::Kind;
    // Any string, the empty one included, is a folder; false refuses; true, an empty Variant, Null
    // and Missing mean no answer; numbers, integer or not, ask the server to ask again.
    const std::vector<std::pair<Variant, Kind>> cases = {
        {Variant::String("/home/u/from42"), Kind::kText},
        {Variant::String(""), Kind::kText},
        {Variant::Boolean(false), Kind::kRefuse},
        {Variant::Boolean(true), Kind::kNone},
        {Variant::Long(1), Kind::kAskAgain},
        {Variant::Double(0.5), Kind::kAskAgain},
        {Variant(), Kind::kNone},
        {Variant::Null(), Kind::kNone},
        {Variant::Missing(), Kind::kNone},
    };
    for (const auto& [value, kind] : cases) {
        EXPECT_EQ(ToEventAnswer(value).kind, kind) << value.Describe();
    }
    // The text of a folder answer is kept exactly as the page gave it.
    EXPECT_EQ(ToEventAnswer(Variant::String("/f")).text, "/f");
}

}  // namespace
}  // namespace zv::script
