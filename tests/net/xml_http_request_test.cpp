// The page's HTTP request object, without the page: callbacks are plain functions here.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "base/encoding.h"
#include "fixtures/test_web_server.h"
#include "net/gzip_inflate.h"
#include "net/xml_http_request.h"
#include "testing/temp_dir.h"

namespace zv::net {
namespace {

using testing::FixtureReply;
using testing::ReceivedRequest;
using testing::TestWebServer;

const char kChinese[] = "\xE4\xB8\xAD\xE6\x96\x87";  // UTF-8 of two Chinese characters

// Records the ready state at every callback and lets a test wait for state 4.
class StateLog {
public:
    // The callback records ReadyState at the moment it fires, plus the calling thread. It does
    // this under the mutex because asynchronous callbacks run on a worker, then wakes any WaitFor.
    XmlHttpRequest::Callback For(XmlHttpRequest& xhr) {
        return [this, &xhr] {
            std::lock_guard lock(mutex_);
            states_.push_back(xhr.ReadyState());
            threads_.push_back(std::this_thread::get_id());
            changed_.notify_all();
        };
    }
    // WaitFor looks only at the latest recorded state. It returns true once that equals state, and
    // false after 20 seconds.
    bool WaitFor(int state) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(20),
                                 [&] { return !states_.empty() && states_.back() == state; });
    }
    // States and Threads return copies taken under the lock, so a test can inspect them while the
    // worker keeps appending.
    std::vector<int> States() {
        std::lock_guard lock(mutex_);
        return states_;
    }
    std::vector<std::thread::id> Threads() {
        std::lock_guard lock(mutex_);
        return threads_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<int> states_;
    std::vector<std::thread::id> threads_;
};

class XmlHttpRequestTest : public ::testing::Test {
protected:
    XmlHttpRequestTest() {
        // The setup function is handed the CHttpWin used for a request and blanks its proxy
        // reader, as the Client helper does in the HTTP client tests.
        xhr.SetClientSetup(
            [](CHttpWin& http) { http.SetProxyReader([] { return std::string(); }); });
        // The callback holds references to log and xhr. log is declared first, so it is built
        // before xhr and destroyed after it, and it outlives any callback xhr fires.
        xhr.SetOnReadyStateChange(log.For(xhr));
    }
    StateLog log;
    XmlHttpRequest xhr;
};

TEST_F(XmlHttpRequestTest, VerbFollowsTheLengthOfTheMethodName) {
    TestWebServer server([](const ReceivedRequest&) { return FixtureReply{}; });
    // The verb follows the length of the name, not its text: three letters send GET, four send
    // POST, and other lengths keep the previous verb. So PUT goes as GET, DELETE keeps the POST
    // set by "post", and HEAD sends POST.
    const struct {
        const char* method;
        const char* verb;
    } cases[] = {{"get", "GET"},
                 {"Post", "POST"},
                 {"PUT", "GET"},
                 {"post", "POST"},
                 {"DELETE", "POST"} /* keeps the previous verb */,
                 {"HEAD", "POST"}};
    for (const auto& c : cases) {
        // Passing false makes each Send finish before the next Open, so the server sees the
        // requests in case order.
        xhr.Open(c.method, server.Url("/v"), false);
        xhr.Send(std::nullopt);
    }
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(requests[i].method, cases[i].verb) << cases[i].method;
    }
}

TEST_F(XmlHttpRequestTest, SynchronousGetOfGzipUtf8) {
    TestWebServer server([](const ReceivedRequest&) {
        FixtureReply r;
        r.headers.emplace_back("Content-Encoding", "gzip");
        r.body = GzipCompress(std::string("\xEF\xBB\xBF") + kChinese);
        return r;
    });
    xhr.Open("GET", server.Url("/t?n=\xE4\xB8\xAD"), false);  // GBK on the wire, escaped
    xhr.SetRequestHeader("X-Page", "1");
    xhr.Send("q=1");  // a GET body becomes the query
    EXPECT_EQ(xhr.ReadyState(), 4);
    EXPECT_EQ(xhr.Status(), 200);
    EXPECT_EQ(xhr.ResponseText().value(), kChinese);
    EXPECT_NE(xhr.GetAllResponseHeaders().find("Content-Encoding: gzip"), std::string::npos);
    // The recorded states are 1, 2 and 4, with no 3 between them.
    EXPECT_EQ(log.States(), (std::vector<int>{1, 2, 4}));
    const auto q = server.Requests().at(0);
    // The escaped GBK form of the URL character stays in the path, and the body q=1 is appended
    // with &.
    EXPECT_EQ(q.target, "/t?n=%D6%D0&q=1");
    EXPECT_EQ(q.Header("X-Page").value(), "1");
}

TEST_F(XmlHttpRequestTest, GbkResponseIsDecoded) {
    TestWebServer server([](const ReceivedRequest&) {
        FixtureReply r;
        r.body = base::Utf8ToGb18030(kChinese);  // not valid UTF-8
        return r;
    });
    xhr.Open("GET", server.Url("/"), false);
    xhr.Send(std::nullopt);
    // The body is not valid UTF-8, yet ResponseText returns the UTF-8 text, so the GB18030 bytes
    // were decoded.
    EXPECT_EQ(xhr.ResponseText().value(), kChinese);
}

TEST_F(XmlHttpRequestTest, AsynchronousPostFiresCallbacksInOrder) {
    TestWebServer server([](const ReceivedRequest& q) {
        FixtureReply r;
        r.body = "got " + q.body;
        r.slowEvery = 2;
        r.slowPause = std::chrono::milliseconds(20);
        return r;
    });
    xhr.Open("POST", server.Url("/a"), std::nullopt);  // asynchronous unless told otherwise
    xhr.Send(std::string("text=") + kChinese);
    EXPECT_LT(xhr.ReadyState(), 4);  // send returned before the slow reply finished
    ASSERT_TRUE(log.WaitFor(4));
    EXPECT_EQ(log.States(), (std::vector<int>{1, 2, 4}));
    EXPECT_NE(log.Threads().at(2), std::this_thread::get_id());  // fired on the worker
    EXPECT_EQ(xhr.Status(), 200);
    EXPECT_EQ(xhr.ResponseText().value(), std::string("got text=") + kChinese);
    const auto q = server.Requests().at(0);
    EXPECT_EQ(q.body, "text=" + base::Utf8ToGb18030(kChinese));  // GBK on the wire
    // A plain text body on POST is sent with the form-urlencoded content type.
    EXPECT_EQ(q.Header("Content-Type").value(), "application/x-www-form-urlencoded");
}

TEST_F(XmlHttpRequestTest, FailedConnectionEndsInStateFourWithoutText) {
    for (const bool async : {false, true}) {
        xhr.Open("GET", "http://127.0.0.1:1/", async);
        xhr.Send(std::nullopt);
        ASSERT_TRUE(log.WaitFor(4));
        // A failed connection leaves ResponseText as nullopt rather than an empty string, and
        // Status at 0.
        EXPECT_FALSE(xhr.ResponseText().has_value());
        EXPECT_EQ(xhr.Status(), 0);
    }
    TestWebServer server([](const ReceivedRequest&) {
        FixtureReply r;
        r.status = 500;
        r.body = "oops";
        return r;
    });
    xhr.Open("GET", server.Url("/"), false);
    xhr.Send(std::nullopt);
    EXPECT_EQ(xhr.Status(), 500);
    // A 500 reply reports its status, yet ResponseText stays empty although the server sent a
    // body.
    EXPECT_FALSE(xhr.ResponseText().has_value());
}

TEST_F(XmlHttpRequestTest, ZvFilesPostsMultipart) {
    testing::TempDir dir;
    const std::string path = dir / "note 1.txt";
    testing::WriteFile(path, "file body");
    TestWebServer server([](const ReceivedRequest&) { return FixtureReply{}; });
    xhr.Open("POST", server.Url("/upload"), false);
    // ZV_FILES holds name=path entries separated by "|". "broken" has no "=" and "=x" has an empty
    // name, and neither yields a part, so doc is the only file added.
    xhr.SetRequestHeader("ZV_FILES", "doc=" + path + "|broken|=x");
    // The text body is split into fields and URL-decoded before it becomes multipart parts.
    xhr.Send(std::string("a=1&name=%E4%B8%AD"));
    ASSERT_EQ(xhr.ReadyState(), 4);
    const auto q = server.Requests().at(0);
    EXPECT_EQ(q.method, "POST");
    EXPECT_FALSE(q.Header("ZV_FILES"));  // the header itself is not sent
    const std::string type = q.Header("Content-Type").value();
    ASSERT_EQ(type.rfind("multipart/form-data; boundary=", 0), 0u);
    const auto parts = testing::SplitMultipart(q.body, type.substr(type.find("boundary=") + 9));
    ASSERT_TRUE(parts);
    // Here the three parts arrive ordered by name: a, doc, name.
    ASSERT_EQ(parts->size(), 3u);
    EXPECT_EQ(parts->at(0).name, "a");
    EXPECT_EQ(parts->at(0).content, "1");
    EXPECT_EQ(parts->at(1).name, "doc");
    // The file part's head carries the full path as filename, a text/plain type and the 9-byte
    // length of "file body".
    EXPECT_EQ(parts->at(1).head, "Content-Disposition: form-data; name=\"doc\"; filename=\"" +
                                     path + "\"\r\nContent-Type: text/plain\r\nContent-Length: 9");
    EXPECT_EQ(parts->at(1).content, "file body");
    EXPECT_EQ(parts->at(2).name, "name");
    EXPECT_EQ(parts->at(2).content, base::Utf8ToGb18030("\xE4\xB8\xAD"));  // decoded, then GBK
}

TEST_F(XmlHttpRequestTest, AbortLetsGoOfTheRequest) {
    TestWebServer server([](const ReceivedRequest&) {
        FixtureReply r;
        r.body = std::string(200, 'x');
        r.slowEvery = 10;
        r.slowPause = std::chrono::milliseconds(50);
        return r;
    });
    xhr.Open("GET", server.Url("/slow"), true);
    xhr.Send(std::nullopt);
    // Waiting for state 2 makes sure the worker is under way before Abort is called.
    ASSERT_TRUE(log.WaitFor(2));
    xhr.Abort();
    // A new request on the same object runs normally while the aborted one winds down.
    TestWebServer quick([](const ReceivedRequest&) {
        FixtureReply r;
        r.body = "quick";
        return r;
    });
    xhr.Open("GET", quick.Url("/"), false);
    xhr.Send(std::nullopt);
    EXPECT_EQ(xhr.ResponseText().value(), "quick");
    // The sleep gives the aborted worker time to wind down, so any late callback from it would
    // show up in States.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(log.States(), (std::vector<int>{1, 2, 1, 2, 4}));  // nothing from the aborted one

    // abort after state 4 does nothing.
    xhr.Abort();
    EXPECT_EQ(xhr.ResponseText().value(), "quick");
}

TEST_F(XmlHttpRequestTest, DestroyingWithARequestInFlightIsSafe) {
    TestWebServer server([](const ReceivedRequest&) {
        FixtureReply r;
        r.body = std::string(100, 'x');
        // One byte every 50 ms makes the 100-byte reply take about 5 s. A reset that returns
        // within 3 s shows the destructor stops the transfer instead of waiting for it to finish.
        r.slowEvery = 1;
        r.slowPause = std::chrono::milliseconds(50);
        return r;
    });
    auto other = std::make_unique<XmlHttpRequest>();
    other->SetClientSetup(
        [](CHttpWin& http) { http.SetProxyReader([] { return std::string(); }); });
    other->Open("GET", server.Url("/"), true);
    other->Send(std::nullopt);
    const auto start = std::chrono::steady_clock::now();
    other.reset();  // stops the transfer and joins the worker
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

}  // namespace
}  // namespace zv::net
