// The page's HTTP request object end to end: the page, the bridge, the request object and the
// HTTP client against a web server on 127.0.0.1.
#include <netinet/in.h>
#include <sys/socket.h>

#include "fixtures/test_web_server.h"
#include "net/gzip_inflate.h"
#include "page_test.h"
#include "testing/closed_port.h"

namespace zv {
namespace {

using namespace e2e;

using testing::ClosedPort;

TEST_F(PageTest, PageMakesHttpRequests) {
    testing::TestWebServer server([](const testing::ReceivedRequest& request) {
        testing::FixtureReply reply;
        if (request.target == "/gzip") {
            reply.headers = {{"Content-Encoding", "gzip"}};
            reply.body = net::GzipCompress("压缩的中文 text");
        } else if (request.target == "/post") {
            reply.body = "posted " + request.body;
        } else {
            reply.body = "ok";
        }
        return reply;
    });
    ClosedPort closed;
    const std::string upload = home_.root() + "/report.txt";
    testing::WriteFile(upload, "file content");
    std::string page =
        Replace(PageSource("xml_http.html"), "SERVER_PORT", std::to_string(server.Port()));
    page = Replace(page, "CLOSED_PORT", std::to_string(closed.port()));
    InstallPage(Replace(page, "UPLOAD_PATH", upload));

    const Outcome out = Run();
    ASSERT_EQ(out.exitCode, 0) << Joined(out.log) << out.standardError;
    EXPECT_EQ(PassedChecks(out.log), 10) << Joined(out.log);

    // The ZV_FILES request went out as a multipart body: the text field and the file part.
    const auto requests = server.Requests();
    const auto files = std::find_if(requests.begin(), requests.end(),
                                    [](const auto& r) { return r.target == "/files"; });
    ASSERT_NE(files, requests.end());
    const std::string type = files->Header("Content-Type").value_or("");
    ASSERT_EQ(type.rfind("multipart/form-data; boundary=", 0), 0u) << type;
    EXPECT_FALSE(files->Header("ZV_FILES"));
    const auto parts = testing::SplitMultipart(files->body, type.substr(type.find('=') + 1));
    ASSERT_TRUE(parts);
    ASSERT_EQ(parts->size(), 2u);
    EXPECT_EQ((*parts)[0].name, "a");
    EXPECT_EQ((*parts)[0].content, "1");
    EXPECT_EQ((*parts)[1].name, "doc");
    EXPECT_EQ((*parts)[1].content, "file content");
    EXPECT_NE((*parts)[1].head.find("filename="), std::string::npos);
}

}  // namespace
}  // namespace zv
