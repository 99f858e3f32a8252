// The bundled page asks before it receives and its settings tell the truth: the program sends
// files to itself under chosen sender ids while the page's driver (pages/consent.js) answers
// the questions and tries a port in use and a relative save folder.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>

#include "page_test.h"
#include "testing/temp_dir.h"

namespace zv {
namespace {

using namespace e2e;

class ConsentTest : public PageTest {};

TEST_F(ConsentTest, QuestionsRefusalsAndSettingsThroughThePage) {
    fs::copy(ZV_E2E_VIEWER, programDir_ / "viewer", fs::copy_options::recursive);
    std::ofstream(programDir_ / "viewer/harness.js") << PageSource("harness.js");
    std::ofstream(programDir_ / "viewer/consent.js") << PageSource("consent.js");
    std::ofstream(programDir_ / "viewer/viewer.html")
        << Replace(testing::ReadFile(ZV_E2E_VIEWER "/viewer.html"), "</body>",
                   "<script src=\"harness.js\"></script>\n"
                   "<script type=\"module\" src=\"consent.js\"></script>\n</body>");
    // A port someone else holds for the whole run.
    const int busyFd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(busyFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(busyFd, 1), 0);
    ASSERT_EQ(getsockname(busyFd, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string busyPort = std::to_string(ntohs(address.sin_port));

    const std::string port = std::to_string(FreeLoopbackPort());
    const std::string data = home_.home() + "/.config/zv/data/";
    const std::string saveDir = home_.root() + "/recv/";
    const std::string nested = home_.root() + "/new/deeper/inbox";
    const std::string file = home_.root() + "/consent.bin";
    fs::create_directories(data);
    fs::create_directories(saveDir);
    std::string content(300000, '\0');
    for (size_t i = 0; i < content.size(); ++i) {
        content[i] = static_cast<char>((i * 7919) >> 3);
    }
    testing::WriteFile(file, content);
    testing::WriteFile(data + "config.ini",
                       "[client]\nclientport=" + port + "\n[server]\nserverport=" + port +
                           "\nsavedir=" + saveDir +
                           "\n[dll]\nisAnswer=1\nuserId=1001\nuserName=zhang\ne2eFile=" + file +
                           "\ne2eBusyPort=" + busyPort + "\ne2eNewFolder=" + nested + "\n");
    testing::WriteFile(data + "colleagues.xml",
                       "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<colleagues><colleague>"
                       "<name>zhang</name><id>1001</id><address>127.0.0.1</address><port>" +
                           port + "</port><folder></folder></colleague></colleagues>");
    const Outcome outcome = Run({}, {});
    close(busyFd);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.standardError;
    EXPECT_EQ(PassedChecks(outcome.log), 16) << Joined(outcome.log);
    EXPECT_TRUE(Contains(outcome.log, "end 0")) << Joined(outcome.log);
    // Only the accepted file arrived; the refused ones left nothing behind.
    EXPECT_EQ(testing::ReadFile(saveDir + "2002/consent.bin"), content);
    EXPECT_FALSE(fs::exists(saveDir + "zhang"));
    EXPECT_FALSE(fs::exists(saveDir + "3003"));
    // The new nested folder is kept in the settings file, the busy port is not.
    const std::string settings = testing::ReadFile(data + "config.ini");
    EXPECT_NE(settings.find("savedir=" + nested + "/\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("serverport=" + port + "\n"), std::string::npos) << settings;
    EXPECT_TRUE(fs::is_directory(nested));
}

}  // namespace
}  // namespace zv
