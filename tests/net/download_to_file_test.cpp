// The resumable download against scripted servers; waits go through a sleeper that only counts.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <vector>

#include "fixtures/test_web_server.h"
#include "net/http_win.h"
#include "testing/temp_dir.h"

namespace zv::net {
namespace {

using testing::FixtureReply;
using testing::ReceivedRequest;
using testing::TestWebServer;

// Each byte is (i * 131 + i / 256) mod 256, so bytes 0, 1 and 2 are 0, 131 and 6. The i / 256 term
// shifts the pattern every 256 bytes: byte 256 is 1, not 0. Data written at the wrong offset
// therefore fails the content comparison.
std::string Content(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) {
        s[i] = static_cast<char>((i * 131 + i / 256) & 0xFF);
    }
    return s;
}

// Records what the download tells it; cancels when asked to.
class RecordingSink : public ProgressSink {
public:
    // Every call is logged. Code 0 reports count as wait steps, which the tests compare with the
    // number of 300 ms sleeps. Returning false asks the download to stop.
    bool OnProgress(std::uint64_t done, std::uint64_t total, int code, std::string_view) override {
        calls.push_back({done, total, code});
        if (code == 0) {
            ++waitSteps;
        }
        // Never more than a few thousand calls: a download that loops is a failure, not a hang.
        return calls.size() < 5000 && !(cancelAtCode != -1 && code == cancelAtCode);
    }
    // Code and message are kept as one "code:message" string, so a test checks a stop with a
    // single comparison.
    void OnStopBinding(int code, std::string_view message) override {
        stops.emplace_back(std::to_string(code) + ":" + std::string(message));
    }
    struct Call {
        std::uint64_t done, total;
        int code;
    };
    std::vector<Call> calls;
    std::vector<std::string> stops;
    int waitSteps = 0;
    // A value of -1 never matches a code, so the sink does not cancel.
    int cancelAtCode = -1;
};

// A server that answers the n-th request with the n-th script entry (the last one repeats).
class ScriptedServer {
public:
    using Step = std::function<FixtureReply(const ReceivedRequest&)>;
    // The handler may run on the server's thread, so the request counter is atomic. std::min pins
    // every request after the script's end to the last step.
    explicit ScriptedServer(std::vector<Step> steps)
        : steps_(std::move(steps)), server_([this](const ReceivedRequest& q) {
              const size_t n = std::min(next_++, steps_.size() - 1);
              return steps_[n](q);
          }) {}
    std::string Url(std::string_view path) const { return server_.Url(path); }
    std::vector<ReceivedRequest> Requests() const { return server_.Requests(); }

private:
    std::vector<Step> steps_;
    std::atomic<size_t> next_{0};
    // server_ is declared last. It is built after steps_ and next_, which its handler reads, and
    // destroyed before them.
    TestWebServer server_;
};

class DownloadTest : public ::testing::Test {
protected:
    // The proxy reader returns an empty setting, so no proxy from the machine is used. The sleeper
    // only adds up the waits, so a 15 s retry costs no real time and the total can be checked.
    DownloadTest() {
        http.SetProxyReader([] { return std::string(); });
        http.sleeper = [this](std::chrono::milliseconds ms) { slept += ms; };
    }
    CHttpWin http;
    RecordingSink sink;
    std::chrono::milliseconds slept{0};
    testing::TempDir dir;
    // target relies on dir being declared, and so built, before it.
    const std::string target = dir / "file.bin";
    const std::string content = Content(10000);
};

TEST_F(DownloadTest, ResumesWithOverlapAtTheOffsetTheServerNames) {
    // The second answer starts where the server chooses: at the asked offset, or earlier.
    for (const std::uint64_t served : {3976u, 2000u}) {
        SCOPED_TRACE(served);
        // The fixture's sink and sleep total are shared by both passes, so each pass starts from
        // zero.
        sink = RecordingSink{};
        slept = {};
        ScriptedServer server({
            [&](const ReceivedRequest& q) {
                // The true flag, against false in the non-resumable case, serves the first answer
                // as one that may be resumed.
                FixtureReply r = testing::ServeContent(q, content, true);
                r.cutAfter = 5000;
                return r;
            },
            [&](const ReceivedRequest&) {
                FixtureReply r;
                r.status = 206;
                r.headers = {{"Accept-Ranges", "bytes"},
                             {"Content-Range", "bytes " + std::to_string(served) + "-9999/10000"}};
                // The body length is 10000 - served, which matches the range given in
                // Content-Range.
                r.body = content.substr(served);
                return r;
            },
        });
        ASSERT_EQ(http.DownloadToFile(server.Url("/f"), target, &sink), 0);
        EXPECT_EQ(testing::ReadFile(target), content);
        const auto requests = server.Requests();
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_FALSE(requests[0].Header("Range"));
        EXPECT_EQ(requests[1].Header("Range").value(), "bytes=3976-");
        // 50 steps of 300 ms give 15000 ms.
        EXPECT_EQ(slept, std::chrono::milliseconds(50 * 300));  // a resumable cut waits 15 s
        // Progress restarts at the offset named by Content-Range.
        bool sawResume = false;
        // Two checks together accept only a data report (code 5) within one 40960-byte block past
        // served: one that is not 5000 itself, and one that does not go past a block counted on
        // from the cut. So counting must have restarted at the server's offset.
        for (const auto& c : sink.calls) {
            sawResume = sawResume || (c.code == 5 && c.done > served && c.done <= served + 40960 &&
                                      c.done < 5000 + 40960 && c.done != 5000);
        }
        EXPECT_TRUE(sawResume);
        EXPECT_EQ(sink.calls.back().done, 10000u);
        EXPECT_TRUE(sink.stops.empty());
    }
}

TEST_F(DownloadTest, BranchesOfOnePass) {
    struct Case {
        const char* name;
        std::vector<ScriptedServer::Step> steps;
        int result;
        // Each wait step is 300 ms, so the expected sleep total is 300 * sleeps.
        int sleeps;  // 300 ms wait steps
        size_t requests;
        const char* stop;  // message given to OnStopBinding, or null
    };
    const auto file = [this](const ReceivedRequest& q) {
        return testing::ServeContent(q, content, true);
    };
    std::vector<Case> cases;
    // The redirect is followed right away: two requests and no wait.
    cases.push_back({"302 with Location",
                     {[](const ReceivedRequest&) {
                          FixtureReply r;
                          r.status = 302;
                          r.reason = "Found";
                          r.headers = {{"Location", "/moved"}};
                          return r;
                      },
                      file},
                     0,
                     0,
                     2,
                     nullptr});
    // The answer carrying this header is retried after 66 wait steps (19.8 s), and the second
    // request gets the file.
    cases.push_back({"busy server",
                     {[](const ReceivedRequest&) {
                          FixtureReply r;
                          r.headers = {{"ZV", "191"}};
                          return r;
                      },
                      file},
                     0,
                     66,
                     2,
                     nullptr});
    // After a 404 the download waits 50 steps (15 s) and then asks again.
    cases.push_back({"status 404",
                     {[](const ReceivedRequest&) {
                          FixtureReply r;
                          r.status = 404;
                          return r;
                      },
                      file},
                     0,
                     50,
                     2,
                     nullptr});
    // A cut that cannot be resumed is not retried: one request, result 1 and one stop message.
    cases.push_back({"non-resumable cut",
                     {[this](const ReceivedRequest& q) {
                         FixtureReply r = testing::ServeContent(q, content, false);
                         r.cutAfter = 5000;
                         return r;
                     }},
                     1,
                     0,
                     1,
                     "接收数据被中断,请查看网络"});
    // A range starting far beyond anything written ends the download at once, without a retry.
    cases.push_back({"range past the file",
                     {[](const ReceivedRequest&) {
                         FixtureReply r;
                         r.status = 206;
                         r.headers = {{"Content-Range", "bytes 999999-1000000/1000001"}};
                         r.body = "xx";
                         return r;
                     }},
                     1,
                     0,
                     1,
                     "文件定位错误"});
    // Without Content-Length, the end of the connection counts as success when the body is
    // complete.
    cases.push_back({"unknown length, clean end",
                     {[this](const ReceivedRequest&) {
                         FixtureReply r;
                         r.body = content;
                         r.sendContentLength = false;
                         return r;
                     }},
                     0,
                     0,
                     1,
                     nullptr});
    // c is not const because its steps are moved into the server.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink = RecordingSink{};
        slept = {};
        ScriptedServer server(std::move(c.steps));
        EXPECT_EQ(http.DownloadToFile(server.Url("/f"), target, &sink), c.result);
        EXPECT_EQ(slept, std::chrono::milliseconds(300 * c.sleeps));
        EXPECT_EQ(sink.waitSteps, c.sleeps);
        EXPECT_EQ(server.Requests().size(), c.requests);
        if (c.stop != nullptr) {
            ASSERT_EQ(sink.stops.size(), 1u);
            // Every failing case here passes code 1, hence the "1:" prefix.
            EXPECT_EQ(sink.stops[0], std::string("1:") + c.stop);
        } else {
            EXPECT_TRUE(sink.stops.empty());
            // Only cases that succeed leave the whole file at the target.
            EXPECT_EQ(testing::ReadFile(target), content);
        }
    }
}

TEST_F(DownloadTest, StartAndDataProgress) {
    TestWebServer server([this](const ReceivedRequest& q) {
        return testing::ServeContent(q, Content(100000), true);
    });
    ASSERT_EQ(http.DownloadToFile(server.Url("/f"), target, &sink), 0);
    // 100000 bytes give a start report, data reports at 40960, 81920 and 100000, and a final
    // report.
    ASSERT_GE(sink.calls.size(), 4u);
    // The first report uses code 4 and already carries the total length.
    EXPECT_EQ(sink.calls.front().code, 4);
    EXPECT_EQ(sink.calls.front().total, 100000u);
    EXPECT_EQ(sink.calls[1].done, 40960u);  // blocks of 40960 bytes
    EXPECT_EQ(sink.calls[1].code, 5);
    // The last block and the final report both carry the whole size.
    EXPECT_EQ(sink.calls[sink.calls.size() - 2].done, 100000u);
    EXPECT_EQ(sink.calls.back().done, 100000u);
}

TEST_F(DownloadTest, CancelAndFailures) {
    TestWebServer server(
        [this](const ReceivedRequest& q) { return testing::ServeContent(q, content, true); });
    // Cancelled while receiving data.
    sink.cancelAtCode = 5;
    // Returning false from the first data report ends the download with result 1 and one stop
    // message.
    EXPECT_EQ(http.DownloadToFile(server.Url("/f"), target, &sink), 1);
    EXPECT_EQ(sink.stops, std::vector<std::string>{"1:已取消"});

    // A folder that does not exist cannot be written.
    sink = RecordingSink{};
    // The target's folder is missing, so the file cannot be opened, and the download fails with
    // its own stop message.
    EXPECT_EQ(http.DownloadToFile(server.Url("/f"), dir / "no/such/dir/f", &sink), 1);
    EXPECT_EQ(sink.stops, std::vector<std::string>{"1:无法写文件,请确保目录可写"});

    // Without a sink the first wait ends the download.
    EXPECT_EQ(http.DownloadToFile("http://127.0.0.1:1/f", target, nullptr), 1);
    EXPECT_EQ(slept.count(), 0);

    // A failed connection waits 20 s; the sink cancels during the wait.
    sink = RecordingSink{};
    // Code 0 is the wait report, so the sink cancels on the first wait step.
    sink.cancelAtCode = 0;
    EXPECT_EQ(http.DownloadToFile("http://127.0.0.1:1/f", target, &sink), 1);
    EXPECT_EQ(sink.waitSteps, 1);
    // Cancelling during a wait ends the download without calling OnStopBinding, unlike cancelling
    // while data is received.
    EXPECT_TRUE(sink.stops.empty());
}

}  // namespace
}  // namespace zv::net
