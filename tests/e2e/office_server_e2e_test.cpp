// The bundled page and the office server (the fixture on 127.0.0.1): sending to an offline
// colleague through the server with progress and cancel, and the update check of the settings
// tab, driven by pages/office_peer.js.
#include <filesystem>
#include <thread>

#include "fixtures/office_server.h"
#include "page_test.h"

namespace zv {
namespace {

using namespace e2e;
using namespace std::chrono_literals;

class OfficeServerPageTest : public PageTest {};

TEST_F(OfficeServerPageTest, OfflineColleagueGetsFilesThroughTheServerAndTheUpdateWaits) {
    // The bundled page as shipped, with the test harness and the driver script added.
    InstallBundledPage(programDir_, "office_peer.js");

    testing::OfficeServer server(home_.root() + "/stored.bin");
    server.SetUpdateReply("2W1 " + server.Url("/files/setup.deb"));
    const std::string file = home_.root() + "/report.bin";
    testing::WriteFile(file, std::string(300000, 'r'));
    const std::string slowFile = home_.root() + "/slow.bin";
    testing::WriteFile(slowFile, std::string(4 * 1024 * 1024, 's'));
    const std::string dataDir = home_.home() + "/.config/zv/data";
    fs::create_directories(dataDir);
    testing::WriteFile(dataDir + "/config.ini",
                       "[dll]\nuserId=1001\nuserName=张三\nofficeServer=" + server.Url("") +
                           "\ne2eFile=" + file + "\ne2eSlowFile=" + slowFile + "\n");

    // The first file arrives at once; the slow one waits a little per chunk, so that the page
    // can cancel it on its way.
    std::thread slowDown([&server, this] {
        const auto until = std::chrono::steady_clock::now() + 20s;
        while (server.StoredBytes() < 300000 && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(5ms);
        }
        server.DelayAnswers(100ms);
    });
    const Outcome outcome = Run({}, {{"ZV_TEST_RUN_LOG", home_.root() + "/runs.log"}});
    slowDown.join();
    EXPECT_EQ(outcome.exitCode, 0) << outcome.standardError;
    EXPECT_EQ(PassedChecks(outcome.log), 10) << Joined(outcome.log);
    EXPECT_TRUE(Contains(outcome.log, "end 0")) << Joined(outcome.log);
}

}  // namespace
}  // namespace zv
