// The bundled page's conversations over three starts on one data folder: what was said and
// sent is filed per colleague, kept in the page's storage inside the data folder, comes back
// after a restart, and a cleared conversation stays cleared (pages/conversation_driver.js).
#include <filesystem>

#include "page_test.h"

namespace zv {
namespace {

using namespace e2e;

class ConversationHistoryTest : public PageTest {};

TEST_F(ConversationHistoryTest, ConversationsSurviveRestartsAndStayApart) {
    InstallBundledPage(programDir_, "conversation_driver.js");
    const std::string port = std::to_string(FreeLoopbackPort());
    const std::string data = home_.home() + "/.config/zv/data/";
    const std::string saveDir = home_.root() + "/recv/";
    const std::string file = home_.root() + "/note.txt";
    fs::create_directories(data);
    fs::create_directories(saveDir);
    testing::WriteFile(file, "a short note\n");
    const std::string folder = home_.root() + "/folder";
    fs::create_directories(folder + "/sub");
    testing::WriteFile(folder + "/a.txt", "first\n");
    testing::WriteFile(folder + "/sub/b.txt", "second\n");
    testing::WriteFile(data + "colleagues.xml",
                       "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<colleagues><colleague>"
                       "<name>zhang</name><id>1001</id><address>127.0.0.1</address><port>" +
                           port + "</port><folder></folder></colleague></colleagues>");
    const int expectedChecks[] = {16, 6, 3};
    for (int round = 1; round <= 3; ++round) {
        testing::WriteFile(
            data + "config.ini",
            "[client]\nclientport=" + port + "\n[server]\nserverport=" + port + "\nsavedir=" +
                saveDir + "\n[dll]\nisAnswer=0\nuserId=1001\nuserName=zhang\ne2eFile=" + file +
                "\ne2eFolder=" + folder + "\ne2eRound=" + std::to_string(round) + "\n");
        const Outcome outcome = Run({}, {});
        EXPECT_EQ(outcome.exitCode, 0) << "round " << round << "\n" << outcome.standardError;
        EXPECT_EQ(PassedChecks(outcome.log), expectedChecks[round - 1]) << "round " << round << "\n"
                                                                        << Joined(outcome.log);
        EXPECT_TRUE(Contains(outcome.log, "end " + std::to_string(round) + " 0"))
            << Joined(outcome.log);
        fs::remove(home_.root() + "/page.log");
    }
    // The page's storage lives in the data folder, where it moves with the profile.
    EXPECT_TRUE(fs::is_directory(data + "webdata"));
}

}  // namespace
}  // namespace zv
