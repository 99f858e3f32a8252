// The bundled page's presence rules, with the program itself as the colleague
// (pages/presence_rules.js): an edited port resets what was known and probes at once, and a
// message or a file that fails asks a probe that shows the colleague offline within seconds.
#include <filesystem>

#include "page_test.h"
#include "testing/closed_port.h"

namespace zv {
namespace {

using namespace e2e;

class PresenceRulesTest : public PageTest {};

TEST_F(PresenceRulesTest, EditsAndFailedSendsAskAProbe) {
    InstallBundledPage(programDir_, "presence_rules.js");
    const std::string port = std::to_string(FreeLoopbackPort());
    testing::ClosedPort closed;
    const std::string data = home_.home() + "/.config/zv/data/";
    const std::string file = home_.root() + "/note.txt";
    fs::create_directories(data);
    fs::create_directories(home_.root() + "/recv");
    testing::WriteFile(file, "hello");
    testing::WriteFile(data + "config.ini",
                       "[client]\nclientport=" + port + "\n[server]\nserverport=" + port +
                           "\nsavedir=" + home_.root() +
                           "/recv/\n[dll]\nuserId=1001\nuserName=zhang"
                           "\ne2eClosedPort=" +
                           std::to_string(closed.port()) + "\ne2eFile=" + file + "\n");
    testing::WriteFile(data + "colleagues.xml",
                       "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<colleagues><colleague>"
                       "<name>zhang</name><id>1001</id><address>127.0.0.1</address><port>" +
                           port + "</port><folder></folder></colleague></colleagues>");
    const Outcome outcome = Run({}, {});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.standardError;
    EXPECT_EQ(PassedChecks(outcome.log), 13) << Joined(outcome.log);
    EXPECT_TRUE(Contains(outcome.log, "end 0")) << Joined(outcome.log);
}

}  // namespace
}  // namespace zv
