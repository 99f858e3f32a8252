// Two programs on the bundled page find each other on a network of their own (two network
// namespaces joined by a veth pair) without a typed address: the one without colleagues adds
// the other from "局域网中发现" with one click; the other sees its saved colleague online, and
// offline within seconds of the colleague quitting, from the goodbye alone.
#include "network_namespaces.h"
#include "page_test.h"
#include "program_home.h"

namespace zv {
namespace {

using namespace e2e;
using namespace std::chrono_literals;

struct Peer : ProgramHome {
    std::string role;
    std::string name;
    std::string userId;
    std::string address;

    // Discovery stays off in test runs unless a test asks for it.
    std::map<std::string, std::string> Environment() const {
        auto environment = ProgramHome::Environment();
        environment["ZV_TEST_DISCOVERY"] = "1";
        return environment;
    }
};

// A peer's settings and colleague list (the other peer, or nobody).
void Prepare(const Peer& self, const Peer& other, bool knowsOther) {
    self.CreateFolders();
    testing::WriteFile(self.dataDir() + "/config.ini",
                       "[server]\nserverport=8686\nsavedir=" + self.home() +
                           "/recv/\n[dll]\nuserId=" + self.userId + "\nuserName=" + self.name +
                           "\ne2eRole=" + self.role + "\ne2ePeerId=" + other.userId +
                           "\ne2ePeerAddress=" + other.address + "\n");
    // The list is plain ASCII, which reads the same in every encoding the program uses.
    const std::string entry = knowsOther
                                  ? "<colleague><name>Colleague " + other.userId + "</name><id>" +
                                        other.userId + "</id><address>" + other.address +
                                        "</address><port>8686</port><folder></folder>"
                                        "</colleague>"
                                  : "";
    testing::WriteFile(
        self.dataDir() + "/colleagues.xml",
        "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<colleagues>" + entry + "</colleagues>");
}

class DiscoveryPageTest : public PageTest {};

TEST_F(DiscoveryPageTest, ProgramsFindEachOtherAndAGoodbyeTurnsAColleagueOffline) {
    if (IsSkipped()) {
        return;
    }
    NamespacePair namespaces;
    if (!namespaces.ready()) {
        GTEST_SKIP() << "cannot make network namespaces here (needs root and iproute2); "
                        "discovery never runs on the machine's own network in tests";
    }
    InstallBundledPage(programDir_, "discovery_peer.js");

    Peer a{{}, "a", "张三", "1001", NamespacePair::kAddresses[0]};
    Peer b{{}, "b", "李四", "2002", NamespacePair::kAddresses[1]};
    Prepare(a, b, false);
    Prepare(b, a, true);
    auto command = [&](std::vector<std::string> prefix) {
        prefix.push_back((programDir_ / "zv").string());
        return prefix;
    };
    int exitA = -1;
    int exitB = -1;
    std::string errors;
    {
        testing::ChildProcess programB(command(namespaces.Prefix(1)), b.Environment());
        testing::ChildProcess programA(command(namespaces.Prefix(0)), a.Environment());
        exitA = programA.Wait(40s);
        exitB = programB.Wait(20s);
        errors = programA.StandardError() + programB.StandardError();
    }
    const auto logA = Lines(testing::ReadFile(a.logFile()));
    const auto logB = Lines(testing::ReadFile(b.logFile()));
    const std::string both = "A:\n" + Joined(logA) + "B:\n" + Joined(logB) + errors;
    EXPECT_EQ(exitA, 0) << both;
    EXPECT_EQ(exitB, 0) << both;
    EXPECT_EQ(PassedChecks(logA), 7) << both;
    EXPECT_EQ(PassedChecks(logB), 3) << both;
    // B learned of the quit from the goodbye, not from a probe (those come a minute apart).
    EXPECT_TRUE(Contains(logB, "presence 1001 offline discovery")) << both;
}

}  // namespace
}  // namespace zv
