// The client against a real HTTP server on 127.0.0.1.
#include <gtest/gtest.h>

#include "fixtures/test_web_server.h"
#include "net/cookie_store.h"
#include "net/gzip_inflate.h"
#include "net/http_win.h"
#include "testing/temp_dir.h"

namespace zv::net {
namespace {

using testing::FixtureReply;
using testing::ReceivedRequest;
using testing::TestWebServer;

// A client that never looks at the machine's proxy settings.
class Client : public CHttpWin {
public:
    // Installing a reader that returns an empty string keeps the machine's proxy settings out of
    // every test that uses Client; the proxy tests further down use CHttpWin directly so they can
    // supply their own reader.
    Client() {
        SetProxyReader([] { return std::string(); });
    }
};

// The body carries two byte-order marks ahead of the text and is sent gzip-compressed. The
// expected result has both marks gone, so stripping is applied to the inflated text and repeats
// until no mark is left.
TEST(HttpWinTest, GetDeliversGzipBodyWithoutTwoBoms) {
    TestWebServer server([](const ReceivedRequest&) {
        FixtureReply r;
        r.headers.emplace_back("Content-Encoding", "gzip");
        r.body = GzipCompress(
            "\xEF\xBB\xBF\xEF\xBB\xBF"
            "hello \xE4\xB8\xAD");
        return r;
    });
    Client http;
    // Request sends the request and reads the response head; ReadResponse then fills the caller's
    // string with the body.
    ASSERT_TRUE(http.Request(server.Url("/g?x=1")));
    std::string body;
    ASSERT_TRUE(http.ReadResponse(body));
    EXPECT_EQ(body, "hello \xE4\xB8\xAD");
    // ResponseBody must return the same text that ReadResponse wrote into the caller's string.
    EXPECT_EQ(http.ResponseBody(), body);
    EXPECT_EQ(http.StatusCode(), 200);
    // The raw head keeps each line exactly as the server sent it, CRLF included, so a caller can
    // search for a whole header line.
    EXPECT_NE(http.RawResponseHeaders().find("Content-Encoding: gzip\r\n"), std::string::npos);

    // Requests() lists what the fixture server received, in arrival order; at(0) throws instead of
    // reading past the end if nothing arrived.
    const ReceivedRequest request = server.Requests().at(0);
    // Without a proxy the request line carries only the path and query, and the client speaks
    // HTTP/1.0.
    EXPECT_EQ(request.requestLine, "GET /g?x=1 HTTP/1.0");
    // The Host header includes the port, because the server is not on port 80.
    EXPECT_EQ(request.Header("Host").value(), "127.0.0.1:" + std::to_string(server.Port()));
    EXPECT_FALSE(request.Header("Accept-Encoding"));  // nothing asks for gzip
    EXPECT_FALSE(request.Header("Accept"));
}

// For a GET the redirect is followed inside Request, so the status is already 200 before the body
// is read. With post set, the same URL stops at the 302.
TEST(HttpWinTest, GetFollowsRedirectsPostDoesNot) {
    TestWebServer server([](const ReceivedRequest& q) {
        FixtureReply r;
        if (q.target == "/old") {
            r.status = 302;
            r.reason = "Found";
            r.headers.emplace_back("Location", "/new");
        } else {
            r.body = "new";
        }
        return r;
    });
    Client http;
    std::string body;
    ASSERT_TRUE(http.Request(server.Url("/old")));
    EXPECT_EQ(http.StatusCode(), 200);
    ASSERT_TRUE(http.ReadResponse(body));
    EXPECT_EQ(body, "new");
    // rfind with position 0 is a prefix test. After the redirect, RawResponseHeaders starts with
    // the final 200 head, not with the 302.
    EXPECT_EQ(http.RawResponseHeaders().rfind("HTTP/1.1 200 OK\r\n", 0), 0u);  // the last head
    // post is a public flag that stays set on the object, so every later Request on this client is
    // a POST.
    http.post = true;
    ASSERT_TRUE(http.Request(server.Url("/old")));
    EXPECT_EQ(http.StatusCode(), 302);
}

// Each case gets its own server and client, so nothing left over from one body can affect the
// next.
TEST(HttpWinTest, BomStrippingKeepsShortBodies) {
    struct Case {
        std::string body;
        std::string expected;
    };
    // A lone mark becomes empty, two marks before x leave just x, and a two-byte body passes
    // through untouched. The empty body must still read successfully.
    const Case cases[] = {
        {"\xEF\xBB\xBF", ""},                // longer than 2 bytes: removed
        {"\xEF\xBB\xBF\xEF\xBB\xBFx", "x"},  // repeatedly
        {"ab", "ab"},
        {"", ""},
    };
    for (const Case& c : cases) {
        // The lambda captures c by reference. That reference stays valid because the server is
        // destroyed at the end of the iteration, before c moves on.
        TestWebServer server([&](const ReceivedRequest&) {
            FixtureReply r;
            r.body = c.body;
            return r;
        });
        Client http;
        std::string body;
        ASSERT_TRUE(http.Request(server.Url("/")));
        ASSERT_TRUE(http.ReadResponse(body));
        EXPECT_EQ(body, c.expected);
    }
}

// A 404 lets Request succeed and exposes the status, but ReadResponse then fails even though a
// body was sent. A 206 partial reply is read like a 200.
TEST(HttpWinTest, OnlyStatus200And206AreRead) {
    TestWebServer server([](const ReceivedRequest& q) {
        FixtureReply r;
        r.status = q.target == "/missing" ? 404 : 206;
        r.body = "partial";
        return r;
    });
    Client http;
    std::string body;
    ASSERT_TRUE(http.Request(server.Url("/missing")));
    EXPECT_EQ(http.StatusCode(), 404);
    EXPECT_FALSE(http.ReadResponse(body));
    ASSERT_TRUE(http.Request(server.Url("/part")));
    EXPECT_TRUE(http.ReadResponse(body));
    EXPECT_EQ(body, "partial");
}

TEST(HttpWinTest, PostsUrlEncodedFormWithHeadersAndCookie) {
    testing::TempDir dir;
    const std::string cookies = dir / "cookies.txt";
    // Each line follows the tab-separated cookie file layout: domain, subdomain flag, path, secure
    // flag, expiry, name, value. The stale value stored for od must not reach the server.
    testing::WriteFile(cookies,
                       "127.0.0.1\tFALSE\t/\tFALSE\t0\tsid\tabc\n"
                       "127.0.0.1\tFALSE\t/\tFALSE\t0\tod\tstale\n"
                       "127.0.0.1\tFALSE\t/\tFALSE\t0\tzz\tafter\n");
    TestWebServer server([](const ReceivedRequest&) { return FixtureReply{}; });
    Client http;
    http.cookieFile = cookies;
    http.agent = "zv-test";
    http.post = true;
    // SetText on the client adds a request header (ZVFLEN arrives as a header below).
    // Form().SetText adds a form field instead.
    http.SetText("ZVFLEN", "123");
    // The fields are parsed as b then a, but the body arrives as a=1&b=2, so the form sends them
    // ordered by name. Those 7 bytes are the Content-Length checked below.
    http.Form().Parse("b=2&a=1", false);
    ASSERT_TRUE(http.Request(server.Url("/form")));
    const ReceivedRequest q = server.Requests().at(0);
    EXPECT_EQ(q.requestLine, "POST /form HTTP/1.0");
    EXPECT_EQ(q.body, "a=1&b=2");
    EXPECT_EQ(q.Header("Content-Type").value(), "application/x-www-form-urlencoded");
    EXPECT_EQ(q.Header("Content-Length").value(), "7");
    EXPECT_EQ(q.Header("ZVFLEN").value(), "123");
    EXPECT_EQ(q.Header("User-Agent").value(), "zv-test");
    // "; od=" and all after it become the tick count.
    const std::string cookie = q.Header("Cookie").value();
    // Only the prefix is compared, because the value that replaces od is a tick count and changes
    // from run to run.
    EXPECT_EQ(cookie.rfind("sid=abc; od=", 0), 0u) << cookie;
    EXPECT_EQ(cookie.find("zz="), std::string::npos);
    // BytesWritten counts body bytes only, not the head: 7 is the length of a=1&b=2.
    EXPECT_EQ(http.BytesWritten(), 7u);

    // No cookie file: no Cookie header.
    Client plain;
    // A cookie file that does not exist is not an error. The request still goes out, with no
    // Cookie header, and it is the server's second request because the server is shared.
    plain.cookieFile = dir / "missing.txt";
    ASSERT_TRUE(plain.Request(server.Url("/")));
    EXPECT_FALSE(server.Requests().at(1).Header("Cookie"));
}

TEST(HttpWinTest, MultipartUploadArrivesIntact) {
    testing::TempDir dir;
    const std::string path = dir / "data.bin";
    std::string content;
    // Multiplying by 7 and truncating to char walks through all 256 byte values, since 7 and 256
    // share no factor: 0, 7, 14 and so on. Zero bytes, CR and LF are all included, so any text
    // handling of the file would corrupt it.
    for (int i = 0; i < 100000; ++i) {
        content.push_back(static_cast<char>(i * 7));
    }
    testing::WriteFile(path, content);
    TestWebServer server([](const ReceivedRequest&) { return FixtureReply{}; });
    Client http;
    http.Form().Parse("msg=hi", false);
    http.Form().AddFile("fd", path);
    // Adding a file turns the request into a multipart POST even though post was never set; the
    // method check below confirms it.
    ASSERT_TRUE(http.Request(server.Url("/up")));
    const ReceivedRequest q = server.Requests().at(0);
    EXPECT_EQ(q.method, "POST");
    const std::string type = q.Header("Content-Type").value();
    // The boundary is everything after "boundary=" in Content-Type; the +9 skips that
    // nine-character key.
    const std::string boundary = type.substr(type.find("boundary=") + 9);
    // The announced length must equal the number of body bytes the server actually counted.
    EXPECT_EQ(q.Header("Content-Length").value(), std::to_string(q.bodyBytes));
    const auto parts = testing::SplitMultipart(q.body, boundary);
    ASSERT_TRUE(parts);
    ASSERT_EQ(parts->size(), 2u);
    // In this small upload the file part comes before msg, even though msg was parsed first.
    EXPECT_EQ(parts->at(0).name, "fd");
    EXPECT_EQ(parts->at(0).content, content);
    // Each file part carries its own Content-Length line with the file's byte count.
    EXPECT_NE(parts->at(0).head.find("Content-Length: 100000"), std::string::npos);
    EXPECT_EQ(parts->at(1).name, "msg");
    EXPECT_EQ(parts->at(1).content, "hi");
}

TEST(HttpWinTest, LargeBodyIsStreamedWithExactContentLength) {
    testing::TempDir dir;
    const std::string path = dir / "big.bin";
    // The file is kLargeBodyBytes plus 12345 bytes, enough for Form().LargeBody() to report true,
    // so the body is streamed from disk.
    std::string content(kLargeBodyBytes + 12345, '\0');
    // One marker byte every 4096 bytes, holding i / 4096 truncated to char, exposes a dropped or
    // shifted block without building a full pattern. For example, offset 8192 holds 2.
    for (size_t i = 0; i < content.size(); i += 4096) {
        content[i] = static_cast<char>(i / 4096);
    }
    testing::WriteFile(path, content);
    TestWebServer server([](const ReceivedRequest&) { return FixtureReply{}; });
    Client http;
    http.Form().AddFile("a", path);
    http.Form().SetText("z", "text");
    ASSERT_TRUE(http.Request(server.Url("/big")));
    EXPECT_TRUE(http.Form().LargeBody());
    const ReceivedRequest q = server.Requests().at(0);
    // Body().length is the total computed before sending. The announced header, the bytes received
    // and BytesWritten must all agree with it.
    EXPECT_EQ(q.Header("Content-Length").value(), std::to_string(http.Body().length));
    EXPECT_EQ(q.bodyBytes, http.Body().length);
    EXPECT_EQ(http.BytesWritten(), http.Body().length);
    const std::string type = q.Header("Content-Type").value();
    const auto parts = testing::SplitMultipart(q.body, type.substr(type.find("boundary=") + 9));
    ASSERT_TRUE(parts);
    ASSERT_EQ(parts->size(), 2u);
    EXPECT_EQ(parts->at(0).name, "z");  // in-memory parts first, streamed files after
    EXPECT_EQ(parts->at(1).name, "a");
    // EXPECT_TRUE on == is used instead of EXPECT_EQ, so that a failure does not print two
    // multi-megabyte strings.
    EXPECT_TRUE(parts->at(1).content == content);
}

TEST(HttpWinTest, PushedBodyAndTheRefusalReply) {
    // The LAN receiver's refusal: status 200, "Content-Length: 0", and one stray byte.
    TestWebServer server([](const ReceivedRequest&) {
        FixtureReply r;
        r.body = "1";
        r.declaredLength = 0;
        return r;
    });
    Client http;
    // This is the pushed-body path: Connect, BeginRequest with the total length, any number of
    // WriteBody calls, then EndRequest. The pieces must add up to the announced length.
    ASSERT_TRUE(http.Connect(server.Url("/")));
    http.SetText("CMD2", "SendMsg");
    // 10 is the sum of the two five-byte writes that follow.
    ASSERT_TRUE(http.BeginRequest(10));
    ASSERT_TRUE(http.WriteBody(std::string_view("hello")));
    ASSERT_TRUE(http.WriteBody(std::string_view("world")));
    ASSERT_TRUE(http.EndRequest());
    // body starts as "x" to show that ReadResponse clears it. With a declared length of 0, the
    // stray "1" from the server is not taken into the body.
    std::string body = "x";
    EXPECT_TRUE(http.ReadResponse(body));
    EXPECT_EQ(http.StatusCode(), 200);
    EXPECT_EQ(body, "");
    EXPECT_EQ(server.Requests().at(0).body, "helloworld");
    EXPECT_EQ(server.Requests().at(0).Header("CMD2").value(), "SendMsg");

    // A body shorter than announced is not sent.
    ASSERT_TRUE(http.Connect(server.Url("/")));
    // Only 5 of the 10 announced bytes are written, so EndRequest fails.
    ASSERT_TRUE(http.BeginRequest(10));
    ASSERT_TRUE(http.WriteBody(std::string_view("short")));
    EXPECT_FALSE(http.EndRequest());
}

TEST(HttpWinTest, FailedConnectionSwitchesAccessOnce) {
    Client http;
    // Port 1 on loopback is expected to refuse the connection, so Request fails and LastError
    // keeps a nonzero code.
    EXPECT_FALSE(http.Request("http://127.0.0.1:1/"));
    EXPECT_NE(http.LastError(), 0);
    EXPECT_EQ(http.AccessType(), 1);  // preconfigured failed: direct was tried
}

TEST(HttpWinTest, BrokenProxyFallsBackToDirect) {
    TestWebServer server([](const ReceivedRequest&) {
        FixtureReply r;
        r.body = "direct";
        return r;
    });
    CHttpWin http;
    // Both per-scheme entries point at port 1. The proxied attempt fails, the client retries
    // direct, and AccessType 1 records that switch.
    http.SetProxyReader([] { return std::string("http=127.0.0.1:1;https=127.0.0.1:1"); });
    std::string body;
    ASSERT_TRUE(http.Request(server.Url("/")));
    EXPECT_EQ(http.AccessType(), 1);
    ASSERT_TRUE(http.ReadResponse(body));
    EXPECT_EQ(body, "direct");
}

TEST(HttpWinTest, ProxyIsUsedWhenConfigured) {
    // A proxy gets the absolute URL in its request line.
    TestWebServer proxy([](const ReceivedRequest&) {
        FixtureReply r;
        r.body = "via proxy";
        return r;
    });
    CHttpWin http;
    const int port = proxy.Port();
    // The reader returns a bare host:port with no per-scheme prefix, a second form of the proxy
    // string.
    http.SetProxyReader([port] { return "127.0.0.1:" + std::to_string(port); });
    std::string body;
    // The .invalid name cannot resolve, so a successful reply proves the request went through the
    // proxy.
    ASSERT_TRUE(http.Request("http://zv-nowhere.invalid:8686/x"));
    ASSERT_TRUE(http.ReadResponse(body));
    EXPECT_EQ(body, "via proxy");
    EXPECT_EQ(proxy.Requests().at(0).requestLine, "GET http://zv-nowhere.invalid:8686/x HTTP/1.0");
}

// Bad input: every case ends in a failure result with bounded memory.
TEST(HttpWinTest, HostileResponsesFail) {
    struct Case {
        const char* name;
        FixtureReply reply;
        // requestFails marks the case where Request itself must fail. The others fail later, in
        // ReadResponse.
        bool requestFails;
    };
    std::vector<Case> cases;
    {
        FixtureReply r;
        r.headPadding = 1ull << 30;  // a head of 1 GiB
        cases.push_back({"huge head", r, true});
    }
    {
        FixtureReply r;
        r.body = "only this";
        r.declaredLength = 1000000;  // a Content-Length that lies
        cases.push_back({"short body", r, false});
    }
    {
        FixtureReply r;
        r.body = "x";
        r.declaredLength = 1ull << 60;  // more than memory can hold
        cases.push_back({"absurd length", r, false});
    }
    {
        FixtureReply r;
        r.headers.emplace_back("Content-Encoding", "gzip");
        r.body = testing::GzipOfZeros(256ull << 20);  // inflates to 4 times the limit
        cases.push_back({"gzip bomb", r, false});
    }
    {
        FixtureReply r;
        r.headers.emplace_back("Content-Encoding", "gzip");
        r.body = "this is not gzip";
        cases.push_back({"bad gzip", r, false});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Capturing c by reference holds for the same reason as in the BOM test: the server dies
        // before the loop advances.
        TestWebServer server([&](const ReceivedRequest&) { return c.reply; });
        Client http;
        const bool sent = http.Request(server.Url("/"));
        EXPECT_EQ(sent, !c.requestFails);
        std::string body;
        // ReadResponse is tried only when Request succeeded, so the huge-head case checks only
        // that body stays small.
        if (sent) {
            EXPECT_FALSE(http.ReadResponse(body));
        }
        // The capacity bound shows that neither the declared lengths nor the inflating bomb made
        // the string reserve beyond the body limit.
        EXPECT_LE(body.capacity(), kDefaultMaxBodyBytes + 2);
    }
}

TEST(HttpWinTest, StopFlagEndsASlowTransfer) {
    TestWebServer server([](const ReceivedRequest&) {
        FixtureReply r;
        r.body = std::string(1000, 's');
        // A 100 ms pause every 10 bytes makes 1000 bytes take about 10 s. Setting the flag at 300
        // ms must end ReadResponse with false long before that.
        r.slowEvery = 10;
        r.slowPause = std::chrono::milliseconds(100);
        return r;
    });
    Client http;
    std::atomic<bool> stop{false};
    // SetStopFlag takes a pointer, so stop has to outlive the transfer. Here it is a local that
    // lives until after the join.
    http.SetStopFlag(&stop);
    ASSERT_TRUE(http.Request(server.Url("/")));
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        stop = true;
    });
    std::string body;
    EXPECT_FALSE(http.ReadResponse(body));
    stopper.join();
}

TEST(HttpWinTest, SlowBodyStillArrives) {
    TestWebServer server([](const ReceivedRequest&) {
        FixtureReply r;
        r.body = "slow but steady";
        // A 20 ms pause every 3 bytes over 15 bytes adds five pauses, about 100 ms, and the body
        // must still arrive whole.
        r.slowEvery = 3;
        r.slowPause = std::chrono::milliseconds(20);
        return r;
    });
    Client http;
    std::string body;
    ASSERT_TRUE(http.Request(server.Url("/")));
    ASSERT_TRUE(http.ReadResponse(body));
    EXPECT_EQ(body, "slow but steady");
}

}  // namespace
}  // namespace zv::net
