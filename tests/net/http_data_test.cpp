// The client's parsers and composers, without a network.
#include <gtest/gtest.h>

#include "net/content_range.h"
#include "net/content_type.h"
#include "net/cookie_store.h"
#include "net/gzip_inflate.h"
#include "net/http_body.h"
#include "net/http_data_header.h"
#include "net/http_data_sub.h"
#include "net/http_url.h"
#include "net/http_win.h"
#include "net/proxy_setting.h"
#include "testing/temp_dir.h"

namespace zv::net {
namespace {

TEST(HttpUrlTest, SplitsUrls) {
    struct Case {
        const char* url;
        const char* scheme;
        const char* host;
        int port;
        const char* path;
    };
    // The scheme defaults to http. http and the unknown scheme ftp get port 80 and https gets 443.
    // An empty port after ':' also gives 80, and an empty path becomes "/".
    const Case cases[] = {
        {"example.com/a/b?x=1", "http", "example.com", 80, "/a/b?x=1"},
        {"https://secure.example.com/x", "https", "secure.example.com", 443, "/x"},
        {"http://10.0.0.5:8686", "http", "10.0.0.5", 8686, "/"},
        {"https://h:8443/", "https", "h", 8443, "/"},
        {"localhost:8080/p", "http", "localhost", 8080, "/p"},
        {"ftp://host/file", "ftp", "host", 80, "/file"},
        {"http://host", "http", "host", 80, "/"},
        {"http://host:/p", "http", "host", 80, "/p"},
        {"", "http", "", 80, "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const HttpUrl url = ParseHttpUrl(c.url);
        EXPECT_EQ(url.scheme, c.scheme);
        EXPECT_EQ(url.host, c.host);
        EXPECT_EQ(url.port, c.port);
        EXPECT_EQ(url.path, c.path);
    }
}

TEST(HttpDataHeaderTest, ParsesHeaderLines) {
    CHttpDataHeader h;
    // CR is taken to be followed by LF; a bare LF also ends a line; the last line lacks an end.
    h.Parse(
        "HTTP/1.1 200 OK\r\nA: 1\nB:2\r\nA: 3\r\nContent-Type: multipart/form-data; "
        "boundary=--xyz\r\nno colon here\r\nEmpty:\r\nTail: lost",
        false);
    EXPECT_EQ(h.StartLine(), "HTTP/1.1 200 OK");
    EXPECT_EQ(h.Value("A"), "3");  // a later item of the same name replaces the earlier one
    EXPECT_EQ(h.Value("B"), "");   // the value starts two characters after the colon
    EXPECT_EQ(h.Value("Empty"), "");
    EXPECT_FALSE(h.Has("Tail"));
    EXPECT_FALSE(h.Has("a"));  // names are exact
    // Unlike Has and Value, FindNoCase ignores case. The boundary is read from the Content-Type
    // parameter.
    EXPECT_NE(h.FindNoCase("content-type"), nullptr);
    EXPECT_EQ(h.Boundary(), "--xyz");

    h.Parse("C: 4\r\n", true);  // keep: present items stay
    EXPECT_EQ(h.Value("A"), "3");
    EXPECT_EQ(h.Value("C"), "4");
    // Passing false drops every earlier item and the start line.
    h.Parse("D: 5\r\n", false);
    EXPECT_FALSE(h.Has("A"));
    EXPECT_EQ(h.StartLine(), "");
}

TEST(HttpDataHeaderTest, WritesWithTheSecondMapRule) {
    CHttpDataHeader first;
    first.SetText("Host", "a");
    first.SetText("X-One", "1");
    first.SetText("X-Two", "2");
    CHttpDataHeader second;
    second.SetText("X-Two", "two");
    second.SetText("Cookie", "c=1");
    // The items come out sorted by name, and each line ends in CRLF.
    EXPECT_EQ(first.Write(), "Host: a\r\nX-One: 1\r\nX-Two: 2\r\n");
    // Items the second map holds are skipped; the second map's items follow.
    EXPECT_EQ(first.Write(&second), "Host: a\r\nX-One: 1\r\nCookie: c=1\r\nX-Two: two\r\n");
}

TEST(HttpDataSubTest, ParsesAndWritesForms) {
    CHttpDataSub form;
    // The empty piece between "&&" adds no item. "flag" without '=' gets an empty value. Only the
    // first '=' splits, so x keeps "a=b". That makes 5 items.
    form.Parse("si=5&ri=7&&msgid=9&flag&x=a=b", false);
    EXPECT_EQ(form.Value("si"), "5");
    EXPECT_EQ(form.Value("flag"), "");
    EXPECT_EQ(form.Value("x"), "a=b");
    EXPECT_EQ(form.Items().size(), 5u);
    form.Remove("si");
    EXPECT_EQ(form.Write(), "flag=&msgid=9&ri=7&x=a=b");  // map order, nothing escaped
}

TEST(HttpDataSubTest, DecodesFormText) {
    // %20 becomes a space and the UTF-8 bytes are decoded. '+' stays as it is, and a cut-off
    // escape such as "%2" is kept literally.
    EXPECT_EQ(DecodeFormText("a%20b%E4%B8%AD+c%2"), "a b\xE4\xB8\xAD+c%2");
    // Escapes with non-hex digits, or too few digits, stay as they are.
    EXPECT_EQ(DecodeFormText("%zz%4"), "%zz%4");
}

// The composed body as one text (file segments read from their files).
std::string Flatten(const HttpBody& body) {
    std::string out;
    for (const BodySegment& s : body.segments) {
        // A file segment counts only its first fileSize bytes.
        out += s.IsFile() ? testing::ReadFile(s.localPath).substr(0, s.fileSize) : s.text;
    }
    return out;
}

class BodyTest : public ::testing::Test {
protected:
    // A request object whose body composition is observed without sending.
    CHttpWin request;
    testing::TempDir dir;
};

TEST_F(BodyTest, TextFieldsAloneStayUrlEncoded) {
    request.post = true;
    request.Form().Parse("a=1", false);
    // The return value is the body length in bytes: 3 for "a=1".
    EXPECT_EQ(request.BuildBody(), 1u + 2u);
    EXPECT_FALSE(request.Body().multipart);
    EXPECT_EQ(Flatten(request.Body()), "a=1");
    // No Content-Type header is set for the url-encoded body.
    EXPECT_FALSE(request.Has("Content-Type"));
}

TEST_F(BodyTest, GetAppendsTheFormToThePath) {
    struct Case {
        const char* url;
        const char* path;
    };
    const Case cases[] = {
        {"http://h/p", "/p?a=1&b=2"},
        {"http://h/p?x=1", "/p?x=1&a=1&b=2"},
        {"http://h/p?x=1&", "/p?x=1&a=1&b=2"},
        {"http://h/p?", "/p?a=1&b=2"},
    };
    for (const Case& c : cases) {
        request.SetUrl(c.url);
        request.Form().Parse("b=2&a=1", false);
        // A GET has no body, so the length is 0. The form goes into the path sorted by name (a
        // before b), after '?' or '&' without doubling either.
        EXPECT_EQ(request.BuildBody(), 0u);
        EXPECT_EQ(request.Url().path, c.path);
    }
}

TEST_F(BodyTest, FilePartHeaderAndMultipartLayout) {
    const std::string path = dir / "y.bin";
    testing::WriteFile(path, "abc");
    request.Form().Parse("a=1", false);
    request.Form().AddFile("f", path, "C:\\x\\y.bin");
    // A fixed seed makes the boundary draw repeatable.
    request.boundarySeed = 7;
    const std::uint64_t length = request.BuildBody();
    const std::string b = request.Form().Boundary();
    ASSERT_EQ(b.size(), 18u);
    EXPECT_EQ(b.substr(0, 2), "--");
    EXPECT_TRUE(request.post);  // multipart turns the request into a POST
    EXPECT_EQ(request.Value("Content-Type"), "multipart/form-data; boundary=" + b);
    // Each delimiter puts another "--" before the 18-character boundary, which itself starts with
    // "--". A file part names its third AddFile argument as filename and carries its own
    // Content-Length. The closing delimiter has no CRLF after it.
    const std::string expected =
        "--" + b + "\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n" + "--" + b +
        "\r\nContent-Disposition: form-data; name=\"f\"; filename=\"C:\\x\\y.bin\"\r\n"
        "Content-Type: application/octet-stream\r\nContent-Length: 3\r\n\r\nabc\r\n" +
        "--" + b + "--";
    EXPECT_EQ(Flatten(request.Body()), expected);
    EXPECT_EQ(length, expected.size());
    EXPECT_FALSE(request.Form().LargeBody());
}

TEST_F(BodyTest, MemoryPartAndOrderByName) {
    // Parts are ordered by name, not by insertion, so a, fd and z follow each other even though fd
    // is added first.
    request.Form().AddMemory("fd", "pic.png", std::string("\0\1", 2), "image/png");
    request.Form().SetText("z", "last");
    request.Form().SetText("a", "first");
    request.BuildBody();
    const std::string flat = Flatten(request.Body());
    const size_t a = flat.find("name=\"a\"");
    const size_t fd = flat.find(
        "name=\"fd\"; filename=\"pic.png\"\r\nContent-Type: image/png\r\n"
        "Content-Length: 2\r\n\r\n" +
        std::string("\0\1", 2));
    const size_t z = flat.find("name=\"z\"");
    EXPECT_LT(a, fd);
    EXPECT_LT(fd, z);
    // npos is the largest size_t, so the ordering checks alone would not catch a missing fd part.
    EXPECT_NE(fd, std::string::npos);
}

TEST_F(BodyTest, BoundaryIsDrawnAgainWhenAFieldHoldsIt) {
    CHttpDataSub form;
    form.AddMemory("m", "n", "x");
    const std::string first = DrawBoundary(form, 42);
    form.SetText("t", "..." + first + "...");
    // Same seed, yet a different boundary: a draw that appears inside a field's text is replaced.
    const std::string second = DrawBoundary(form, 42);
    EXPECT_NE(first, second);
    EXPECT_EQ(second.size(), 18u);
}

TEST_F(BodyTest, LargeBodyStreamsFilesLastWithExactLength) {
    // Two files whose sum passes the 20 MiB line; the first sorts before the text field.
    const std::string big = dir / "big.bin";
    const std::string small = dir / "small.bin";
    testing::WriteFile(big, std::string(kLargeBodyBytes, 'B'));
    testing::WriteFile(small, "tiny");
    request.Form().AddFile("a_file", big);
    request.Form().AddFile("c_file", small);
    request.Form().SetText("b", "text");
    const std::uint64_t length = request.BuildBody();
    EXPECT_TRUE(request.Form().LargeBody());
    const HttpBody& body = request.Body();
    // In-memory text first, then each file part streamed, then the closing delimiter.
    ASSERT_EQ(body.segments.size(), 5u);
    EXPECT_FALSE(body.segments[0].IsFile());
    EXPECT_NE(body.segments[0].text.find("name=\"b\""), std::string::npos);
    EXPECT_EQ(body.segments[1].localPath, big);
    EXPECT_EQ(body.segments[3].localPath, small);
    const std::string b = request.Form().Boundary();
    std::uint64_t sum = 0;
    for (const BodySegment& s : body.segments) {
        sum += s.IsFile() ? s.fileSize : s.text.size();
    }
    EXPECT_EQ(length, sum);
    const std::uint64_t textPart =
        ("--" + b + "\r\nContent-Disposition: form-data; name=\"b\"\r\n\r\ntext\r\n").size();
    CHttpDataSub probe;
    probe.AddFile("a_file", big);
    const std::uint64_t bigPart =
        PartHeader(probe.Items().begin()->second, b).size() + kLargeBodyBytes + 2;
    probe.Clear();
    probe.AddFile("c_file", small);
    const std::uint64_t smallPart = PartHeader(probe.Items().begin()->second, b).size() + 4 + 2;
    // The closing delimiter adds the boundary plus 4 bytes, "--" before and after. The text field
    // comes first even though a_file sorts before b.
    EXPECT_EQ(length, textPart + bigPart + smallPart + b.size() + 4);
}

TEST(GzipTest, InflatesAndBoundsOutput) {
    const std::string text(100000, 'x');
    // 100000 bytes fit under the 1 MiB limit. With a 50000-byte limit the same input yields no
    // value.
    EXPECT_EQ(GunzipBounded(GzipCompress(text), 1 << 20).value(), text);
    EXPECT_FALSE(GunzipBounded(GzipCompress(text), 50000).has_value());  // over the limit
    std::string damaged = GzipCompress(text);
    damaged.resize(damaged.size() / 2);
    EXPECT_FALSE(GunzipBounded(damaged, 1 << 20).has_value());
    EXPECT_FALSE(GunzipBounded("not gzip at all", 1 << 20).has_value());
}

TEST(ContentRangeTest, ParsesAndRejects) {
    const auto r = ParseContentRange("bytes 3976-9999/10000");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->first, 3976u);
    EXPECT_EQ(r->last, 9999u);
    EXPECT_EQ(r->total, 10000u);
    // A '*' total parses as 0.
    EXPECT_EQ(ParseContentRange("bytes 0-9/*")->total, 0u);
    // These are rejected: first after last, last at or past the total, a unit other than bytes, a
    // missing first or total, a number too big for 64 bits, and empty text.
    for (const char* bad : {"bytes 10-5/100", "bytes 0-100/100", "items 0-1/2", "bytes -1/2",
                            "bytes 1-2", "bytes 99999999999999999999-1/2", ""}) {
        EXPECT_FALSE(ParseContentRange(bad)) << bad;
    }
}

TEST(ProxySettingTest, SelectsByScheme) {
    struct Case {
        const char* setting;
        bool secure;
        const char* host;
        int port;
    };
    // A plain host:port serves both schemes. Per-scheme entries are chosen by scheme whatever
    // their order. A setting with no http/https entry, or with no port, gives no proxy.
    const Case cases[] = {
        {"proxy:8080", false, "proxy", 8080},  {"proxy:8080", true, "proxy", 8080},
        {"http=a:1;https=b:2", false, "a", 1}, {"http=a:1;https=b:2", true, "b", 2},
        {"https=b:2;http=a:1", false, "a", 1}, {"ftp=c:3", false, nullptr, 0},
        {"noport", false, nullptr, 0},         {"", false, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        const auto proxy = SelectProxy(c.setting, c.secure);
        if (c.host == nullptr) {
            EXPECT_FALSE(proxy);
        } else {
            ASSERT_TRUE(proxy);
            EXPECT_EQ(proxy->host, c.host);
            EXPECT_EQ(proxy->port, c.port);
        }
    }
}

TEST(CookieStoreTest, MatchesTheNetscapeFile) {
    // Fields are tab-separated: domain, subdomain flag, path, secure flag, expiry, name, value.
    const std::string file =
        "# Netscape HTTP Cookie File\n"
        ".example.com\tTRUE\t/\tFALSE\t0\tsid\tabc\n"
        "www.example.com\tFALSE\t/app\tFALSE\t0\tapp\t1\n"
        "#HttpOnly_example.com\tFALSE\t/\tFALSE\t0\thttponly\tyes\n"
        "example.com\tFALSE\t/\tTRUE\t0\tsecure\ts\n"
        "example.com\tFALSE\t/\tFALSE\t100\told\tgone\n"
        "other.com\tTRUE\t/\tFALSE\t0\tother\tno\n"
        "broken line\n";
    const auto cookie = [&](const char* url) {
        // Now is 1000, so the cookie expiring at 100 is dropped, while expiry 0 is kept.
        return CookieFromText(file, ParseHttpUrl(url), 1000);
    };
    EXPECT_EQ(cookie("http://www.example.com/app/x"), "sid=abc; app=1");
    // "/application" does not match the path "/app".
    EXPECT_EQ(cookie("http://www.example.com/application"), "sid=abc");
    // The "#HttpOnly_" line is read as a cookie, not a comment.
    EXPECT_EQ(cookie("http://example.com/"), "sid=abc; httponly=yes");
    // The secure cookie is sent only over https.
    EXPECT_EQ(cookie("https://example.com/"), "sid=abc; httponly=yes; secure=s");
    EXPECT_EQ(cookie("http://badexample.com/"), "");
    // A missing file gives no cookie.
    EXPECT_EQ(CookieForUrl("/nonexistent/cookies.txt", ParseHttpUrl("http://example.com/"), 0), "");
}

TEST(CookieStoreTest, RewritesTheOdMarker) {
    // The od value is replaced, and everything after it is dropped.
    EXPECT_EQ(RewriteOdMarker("a=1; od=old; b=2", 12345), "a=1; od=12345");
    EXPECT_EQ(RewriteOdMarker("a=1; b=2", 12345), "a=1; b=2");
    // An od at the very start, with no "; " before it, is left alone.
    EXPECT_EQ(RewriteOdMarker("od=1", 5), "od=1");
}

TEST(ContentTypeTest, LooksUpExtensions) {
    // Each line is weight:type:pattern.
    const std::string globs =
        "# comment\n50:text/plain:*.txt\n50:image/png:*.png\n"
        "40:text/x-other:*.txt\n10:application/x-core:core\n";
    // Only the file name's extension is matched, ignoring case. For .txt the weight-50 entry wins
    // over weight 40.
    EXPECT_EQ(ContentTypeFromGlobs(globs, "/a/b/NOTE.TXT"), "text/plain");
    EXPECT_EQ(ContentTypeFromGlobs(globs, "x.png"), "image/png");
    // The bare name pattern "core" gives no match here.
    EXPECT_EQ(ContentTypeFromGlobs(globs, "core"), "");
    EXPECT_EQ(ContentTypeFromGlobs(globs, "a.unknownext"), "");
}

}  // namespace
}  // namespace zv::net
