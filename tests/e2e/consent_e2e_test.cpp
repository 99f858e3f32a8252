// The bundled page asks before it receives and its settings tell the truth: the program sends
// files to itself under chosen sender ids while the page's driver (pages/consent.js) answers
// the questions and tries a port in use and a relative save folder. Then two programs, each in
// its own network namespace where the test can make them (pages/consent_pair.js): the
// receiver's user refuses, and the sender's record ends with the refusal text.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>

#include "base/encoding.h"
#include "network_namespaces.h"
#include "page_test.h"
#include "program_home.h"
#include "testing/temp_dir.h"

namespace zv {
namespace {

using namespace e2e;

class ConsentTest : public PageTest {};

TEST_F(ConsentTest, QuestionsRefusalsAndSettingsThroughThePage) {
    InstallBundledPage(programDir_, "consent.js");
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
    EXPECT_EQ(PassedChecks(outcome.log), 18) << Joined(outcome.log);
    EXPECT_TRUE(Contains(outcome.log, "end 0")) << Joined(outcome.log);
    // Only the accepted file arrived; the refused ones left nothing behind.
    EXPECT_EQ(testing::ReadFile(saveDir + "2002/consent.bin"), content);
    EXPECT_EQ(testing::ReadFile(saveDir + "consent.bin"), content);
    EXPECT_FALSE(fs::exists(saveDir + "zhang"));
    EXPECT_FALSE(fs::exists(saveDir + "3003"));
    // The new nested folder is kept in the settings file, the busy port is not.
    const std::string settings = testing::ReadFile(data + "config.ini");
    EXPECT_NE(settings.find("savedir=" + nested + "/\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("serverport=" + port + "\n"), std::string::npos) << settings;
    EXPECT_TRUE(fs::is_directory(nested));
}

// One of two programs with a home of its own.
struct Side : ProgramHome {
    std::string data() const { return dataDir() + "/"; }
    std::string save() const { return saveDir() + "/"; }
    // Settings (asking on) and a colleague list that holds the other side.
    void Prepare(const std::string& role, const std::string& id, const std::string& name, int port,
                 const std::string& extra, const std::string& otherName, const std::string& otherId,
                 const std::string& otherAddress, int otherPort) {
        CreateFolders();
        testing::WriteFile(data() + "config.ini",
                           "[client]\nclientport=" + std::to_string(port) +
                               "\n[server]\nserverport=" + std::to_string(port) +
                               "\nsavedir=" + save() + "\n[dll]\nisAnswer=1\nuserId=" + id +
                               "\nuserName=" + name + "\ne2eRole=" + role + "\n" + extra);
        testing::WriteFile(
            data() + "colleagues.xml",
            base::Utf8ToGb18030("<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n"
                                "<colleagues><colleague><name>" +
                                otherName + "</name><id>" + otherId + "</id><address>" +
                                otherAddress + "</address><port>" + std::to_string(otherPort) +
                                "</port><folder></folder></colleague></colleagues>"));
    }
};

class ConsentPairTest : public PageTest {
protected:
    void Exchange(const std::vector<std::string>& prefixA, const std::vector<std::string>& prefixB,
                  const std::string& addressA, const std::string& addressB, int portA, int portB) {
        InstallBundledPage(programDir_, "consent_pair.js");
        const std::string file = a_.dir / "offer.bin";
        testing::WriteFile(file, std::string(3u << 20, 'z'));
        a_.Prepare("a", "1001", "张三", portA, "e2eFile=" + file + "\n", "李四", "2002", addressB,
                   portB);
        b_.Prepare("b", "2002", "李四", portB, "", "张三", "1001", addressA, portA);
        auto command = [&](std::vector<std::string> prefix) {
            prefix.push_back((programDir_ / "zv").string());
            return prefix;
        };
        int exitA = -1;
        int exitB = -1;
        std::string errors;
        {
            testing::ChildProcess programB(command(prefixB), b_.Environment());
            testing::ChildProcess programA(command(prefixA), a_.Environment());
            exitA = programA.Wait(std::chrono::seconds(30));
            exitB = programB.Wait(std::chrono::seconds(10));
            errors = programA.StandardError() + programB.StandardError();
        }
        const auto logA = Lines(testing::ReadFile(a_.dir / "page.log"));
        const auto logB = Lines(testing::ReadFile(b_.dir / "page.log"));
        const std::string both = "A:\n" + Joined(logA) + "B:\n" + Joined(logB) + errors;
        EXPECT_EQ(exitA, 0) << both;
        EXPECT_EQ(exitB, 0) << both;
        EXPECT_EQ(PassedChecks(logA), 2) << both;
        EXPECT_EQ(PassedChecks(logB), 2) << both;
        // Nothing of the refused file on the receiver's side.
        EXPECT_TRUE(fs::is_empty(b_.save())) << both;
    }

    Side a_;
    Side b_;
};

TEST_F(ConsentPairTest, ARefusedFileFailsOnTheSenderInItsOwnNetworkNamespace) {
    NamespacePair namespaces;
    if (!namespaces.ready()) {
        GTEST_SKIP() << "cannot make network namespaces here (needs root and iproute2)";
    }
    Exchange(namespaces.Prefix(0), namespaces.Prefix(1), NamespacePair::kAddresses[0],
             NamespacePair::kAddresses[1], 8686, 8686);
}

TEST_F(ConsentPairTest, ARefusedFileFailsOnTheSenderOnLoopback) {
    const int portA = FreeLoopbackPort();
    int portB = FreeLoopbackPort();
    while (portB == portA) {
        portB = FreeLoopbackPort();
    }
    Exchange({}, {}, "127.0.0.1", "127.0.0.1", portA, portB);
}

}  // namespace
}  // namespace zv
