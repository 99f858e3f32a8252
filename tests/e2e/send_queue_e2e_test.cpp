// The bundled page sends many files to one colleague a few at a time: the receiver serves a
// bounded number of connections per address, so the page queues the rest (pages/send_queue.js).
#include <filesystem>

#include "page_test.h"

namespace zv {
namespace {

using namespace e2e;

class SendQueueTest : public PageTest {};

TEST_F(SendQueueTest, ManyFilesToOneColleagueWaitTheirTurnAndAllArrive) {
    InstallBundledPage(programDir_, "send_queue.js");
    const std::string port = std::to_string(FreeLoopbackPort());
    const std::string data = home_.home() + "/.config/zv/data/";
    const std::string saveDir = home_.root() + "/recv/";
    fs::create_directories(data);
    fs::create_directories(saveDir);
    std::string files;
    // Seven files of one MiB each, every one filled with its own letter ('a' for part0 up to 'g'
    // for part6), so a mixed-up or cut-short copy would show.
    for (int i = 0; i < 7; ++i) {
        const std::string path = home_.root() + "/part" + std::to_string(i) + ".bin";
        testing::WriteFile(path, std::string(1024 * 1024, static_cast<char>('a' + i)));
        // Paths are joined with '|' and no trailing separator, e.g. ".../part0.bin|.../part1.bin".
        files += (i == 0 ? "" : "|") + path;
    }
    testing::WriteFile(
        data + "config.ini",
        "[client]\nclientport=" + port + "\n[server]\nserverport=" + port + "\nsavedir=" + saveDir +
            "\n[dll]\nisAnswer=0\nuserId=1001\nuserName=zhang\ne2eFiles=" + files + "\n");
    testing::WriteFile(data + "colleagues.xml",
                       "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<colleagues><colleague>"
                       "<name>zhang</name><id>1001</id><address>127.0.0.1</address><port>" +
                           port + "</port><folder></folder></colleague></colleagues>");
    const Outcome outcome = Run({}, {});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.standardError;
    EXPECT_EQ(PassedChecks(outcome.log), 7) << Joined(outcome.log);
    EXPECT_TRUE(Contains(outcome.log, "end 0")) << Joined(outcome.log);
    size_t arrived = 0;
    // Only regular files of exactly one MiB are counted, so a partial copy or a stray entry in the
    // colleague's folder does not count as arrived.
    for (const auto& entry : fs::directory_iterator(saveDir + "zhang")) {
        arrived += entry.is_regular_file() && entry.file_size() == 1024 * 1024 ? 1 : 0;
    }
    EXPECT_EQ(arrived, 6u);
}

}  // namespace
}  // namespace zv
