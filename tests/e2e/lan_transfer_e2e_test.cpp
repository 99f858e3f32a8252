// Two programs on the bundled page talk over the LAN, each with its own home, settings,
// colleague list and port, driven by their pages' scripts (pages/lan_peer.js): probes with the
// right and a wrong user id, messages both ways, a 100 MB file that must arrive byte for byte
// with success records on both sides, and a send cancelled on its way; then both start again
// beside a third program at the receiver's address, and the conversations are there as they
// were, the third program's message filed apart. Where the test can make network namespaces,
// each program runs in its own with its own address; otherwise all run on 127.0.0.1.
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "base/encoding.h"
#include "network_namespaces.h"
#include "page_test.h"
#include "program_home.h"
#include "testing/closed_port.h"

namespace zv {
namespace {

using namespace e2e;
using namespace std::chrono_literals;

constexpr uint64_t kBigFileBytes = 100ull * 1000 * 1000;
constexpr uint64_t kCancelFileBytes = 1ull << 30;  // sparse: only what was sent lands on disk

using testing::ClosedPort;

// A port that was free a moment ago.
int FreeLoopbackPort() {
    ClosedPort probe;
    return probe.port();
}

// One of the programs: its own home with settings, colleague list and receive folder.
struct Peer : ProgramHome {
    std::string role;
    std::string name;
    std::string userId;
    std::string address;
    int port = 0;
};

// Writes a peer's settings (port, save folder, user, the test's role values) and its colleague
// list holding the other peer.
void Prepare(const Peer& self, const Peer& other, int closedPort,
             const std::map<std::string, std::string>& extra, const Peer* third = nullptr) {
    self.CreateFolders();
    std::string ini = "[client]\nclientport=" + std::to_string(self.port) +
                      "\n[server]\nserverport=" + std::to_string(self.port) +
                      "\nsavedir=" + self.saveDir() +
                      "/\n[dll]\nisAnswer=0\nuserId=" + self.userId + "\nuserName=" + self.name +
                      "\ne2eRole=" + self.role + "\ne2ePeerName=" + other.name +
                      "\ne2eClosedPort=" + std::to_string(closedPort) + "\n";
    for (const auto& [key, value] : extra) {
        ini += key + "=" + value + "\n";
    }
    testing::WriteFile(self.dataDir() + "/config.ini", ini);
    std::string list;
    for (const Peer* colleague : {&other, third}) {
        if (colleague != nullptr) {
            list += "<colleague><name>" + colleague->name + "</name><id>" + colleague->userId +
                    "</id><address>" + colleague->address + "</address><port>" +
                    std::to_string(colleague->port) + "</port><folder></folder></colleague>";
        }
    }
    // XML documents are kept in GB18030.
    testing::WriteFile(self.dataDir() + "/colleagues.xml",
                       base::Utf8ToGb18030("<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n"
                                           "<colleagues>" +
                                           list + "</colleagues>"));
}

// A file of pseudo-random bytes, so that a misplaced block cannot go unnoticed.
void WriteRandomFile(const std::string& path, uint64_t size) {
    std::ofstream out(path, std::ios::binary);
    std::mt19937_64 random(20261212);
    std::vector<uint64_t> block(1 << 16);
    for (uint64_t written = 0; written < size;) {
        for (uint64_t& word : block) {
            word = random();
        }
        const uint64_t n = std::min<uint64_t>(size - written, block.size() * sizeof(uint64_t));
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(n));
        written += n;
    }
}

size_t CountPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
    return static_cast<size_t>(std::count_if(
        lines.begin(), lines.end(), [&](const auto& l) { return l.rfind(prefix, 0) == 0; }));
}

std::string LineWith(const std::vector<std::string>& lines, const std::string& part) {
    for (const std::string& line : lines) {
        if (line.find(part) != std::string::npos) {
            return line;
        }
    }
    return "";
}

class LanTransferTest : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        // The bundled page as shipped, with the test harness and the driver script added.
        InstallBundledPage(programDir_, "lan_peer.js");
        a_.role = "a";
        a_.name = "张三";
        a_.userId = "1001";
        b_.role = "b";
        b_.name = "李四";
        b_.userId = "2002";
    }

    // Runs both programs (each behind its command prefix) and checks what they did.
    void Exchange(const std::vector<std::string>& prefixA, const std::vector<std::string>& prefixB,
                  int closedPortA, int closedPortB) {
        const std::string big = a_.dir / "big.bin";
        const std::string cancelled = a_.dir / "cancel.bin";
        WriteRandomFile(big, kBigFileBytes);
        std::ofstream(cancelled).close();
        fs::resize_file(cancelled, kCancelFileBytes);
        Prepare(a_, b_, closedPortB, {{"e2eBigFile", big}, {"e2eCancelFile", cancelled}});
        Prepare(b_, a_, closedPortA, {});

        auto command = [&](std::vector<std::string> prefix) {
            prefix.push_back((programDir_ / "zv").string());
            return prefix;
        };
        int exitA = -1;
        int exitB = -1;
        std::string errorsA;
        std::string errorsB;
        {
            testing::ChildProcess programB(command(prefixB), b_.Environment());
            testing::ChildProcess programA(command(prefixA), a_.Environment());
            exitA = programA.Wait(40s);
            exitB = programB.Wait(10s);
            errorsA = programA.StandardError();
            errorsB = programB.StandardError();
        }
        const auto logA = Lines(testing::ReadFile(a_.logFile()));
        const auto logB = Lines(testing::ReadFile(b_.logFile()));
        const std::string both =
            "A:\n" + Joined(logA) + errorsA + "\nB:\n" + Joined(logB) + errorsB;
        ASSERT_EQ(exitA, 0) << both;
        ASSERT_EQ(exitB, 0) << both;
        EXPECT_EQ(CountPrefix(logA, "FAIL") + CountPrefix(logB, "FAIL"), 0u) << both;
        EXPECT_EQ(CountPrefix(logA, "ok "), 19u) << both;
        EXPECT_EQ(CountPrefix(logB, "ok "), 10u) << both;
        EXPECT_TRUE(Contains(logB, "message from " + a_.address + ": 你好 😀 ñ, 我是张三")) << both;
        EXPECT_TRUE(Contains(logA, "message from " + b_.address + ": 收到 😀 ñ, 李四在线")) << both;
        EXPECT_TRUE(Contains(logB, "message from " + a_.address + ": bye")) << both;
        // Both sides file the same messages, in the same order, in the conversation with the
        // other. On loopback the receiver also has 王五 at the sender's address: the sender id
        // the message carries keeps them apart.
        EXPECT_TRUE(Contains(logA, "directions out,in,out")) << both;
        EXPECT_TRUE(Contains(logB, "directions in,out,in")) << both;
        EXPECT_EQ(LineWith(logA, "conversation "), LineWith(logB, "conversation ")) << both;

        // The receiver's records: the file in the sender's folder, a success on the 100 MB
        // file and no success on the cancelled one.
        const std::string folder = b_.saveDir() + "/张三";
        const std::string bigRecord = LineWith(logB, folder + "/big.bin");
        EXPECT_NE(bigRecord.find(R"("result":"1\r\n{msgid:-1}")"), std::string::npos) << both;
        EXPECT_NE(bigRecord.find(",si:1001}"), std::string::npos) << both;
        EXPECT_NE(bigRecord.find("\"from\":\"" + a_.address + "\""), std::string::npos) << both;
        const std::string cancelRecord = LineWith(logB, folder + "/cancel.bin");
        EXPECT_NE(cancelRecord.find(R"("result":"0\r\n)"), std::string::npos) << both;
        EXPECT_TRUE(testing::SameFileContent(big, folder + "/big.bin"));
        // The cancelled file left nothing behind: no partial file under its name, no temporary.
        for (const auto& entry : fs::directory_iterator(folder)) {
            EXPECT_EQ(entry.path().filename(), "big.bin") << both;
        }

        // The colleague the receiver added through its form was saved with the one it had.
        std::string list;  // the lines of the file, without line ends and indentation
        for (const std::string& line :
             Lines(base::Gb18030ToUtf8(testing::ReadFile(b_.dataDir() + "/colleagues.xml")))) {
            list += line.substr(std::min(line.find_first_not_of(' '), line.size()));
            list.erase(list.find_last_not_of('\r') + 1);
        }
        EXPECT_NE(list.find("<name>张三</name><id>1001</id>"), std::string::npos) << list;
        EXPECT_NE(list.find("<name>王五</name><id>3003</id><address>127.0.0.1</address>"),
                  std::string::npos)
            << list;

        EXPECT_EQ(testing::ReadFile(a_.messageFile()), "<missing>");
        EXPECT_EQ(testing::ReadFile(b_.messageFile()), "<missing>");
    }

    // Starts both again, with a third program at the receiver's address on another port and
    // with another user id: each conversation comes back from the page's storage as it was,
    // and the third program's message is filed apart from the colleague at that address.
    void Restart(const std::vector<std::string>& prefixA, const std::vector<std::string>& prefixB,
                 int thirdPort) {
        const std::string before[2] = {
            LineWith(Lines(testing::ReadFile(a_.logFile())), "conversation "),
            LineWith(Lines(testing::ReadFile(b_.logFile())), "conversation ")};
        ASSERT_NE(before[0], "");
        fs::remove(a_.logFile());
        fs::remove(b_.logFile());
        Peer c;
        c.role = "c";
        c.name = "王五";
        c.userId = "3003";
        c.address = b_.address;
        c.port = thirdPort;
        a_.role = "a-again";
        b_.role = "b-again";
        Prepare(a_, b_, 0, {}, &c);
        Prepare(b_, a_, 0, {});
        Prepare(c, a_, 0, {});
        auto command = [&](std::vector<std::string> prefix) {
            prefix.push_back((programDir_ / "zv").string());
            return prefix;
        };
        int exits[3] = {-1, -1, -1};
        std::string errors;
        {
            testing::ChildProcess programB(command(prefixB), b_.Environment());
            testing::ChildProcess programC(command(prefixB), c.Environment());
            testing::ChildProcess programA(command(prefixA), a_.Environment());
            exits[0] = programA.Wait(30s);
            exits[1] = programB.Wait(10s);
            exits[2] = programC.Wait(10s);
            errors = programA.StandardError() + programB.StandardError() + programC.StandardError();
        }
        const auto logA = Lines(testing::ReadFile(a_.logFile()));
        const auto logB = Lines(testing::ReadFile(b_.logFile()));
        const auto logC = Lines(testing::ReadFile(c.logFile()));
        const std::string all = "A:\n" + Joined(logA) + "\nB:\n" + Joined(logB) + "\nC:\n" +
                                Joined(logC) + "\n" + errors;
        EXPECT_EQ(exits[0], 0) << all;
        EXPECT_EQ(exits[1], 0) << all;
        EXPECT_EQ(exits[2], 0) << all;
        EXPECT_EQ(CountPrefix(logA, "FAIL") + CountPrefix(logB, "FAIL") + CountPrefix(logC, "FAIL"),
                  0u)
            << all;
        EXPECT_EQ(LineWith(logA, "conversation "), before[0]) << all;
        EXPECT_EQ(LineWith(logB, "conversation "), before[1]) << all;
        EXPECT_TRUE(Contains(logA, "ok third filed under its own id")) << all;
        EXPECT_TRUE(Contains(logA, "ok colleague conversation untouched")) << all;
    }

    Peer a_;
    Peer b_;
};

TEST_F(LanTransferTest, TwoProgramsInTheirOwnNetworkNamespaces) {
    NamespacePair namespaces;
    if (!namespaces.ready()) {
        GTEST_SKIP() << "cannot make network namespaces here (needs root and iproute2); "
                        "the loopback test covers the exchange";
    }
    a_.address = NamespacePair::kAddresses[0];
    b_.address = NamespacePair::kAddresses[1];
    a_.port = 8686;  // each namespace has its own ports: both use the default
    b_.port = 8686;
    Exchange(namespaces.Prefix(0), namespaces.Prefix(1), 8687, 8687);
    Restart(namespaces.Prefix(0), namespaces.Prefix(1), 8687);
    // Inside its namespace each program lists exactly the address it has there.
    EXPECT_TRUE(Contains(Lines(testing::ReadFile(a_.logFile())),
                         "addresses " + std::string(NamespacePair::kAddresses[0]) + ";"));
    EXPECT_TRUE(Contains(Lines(testing::ReadFile(b_.logFile())),
                         "addresses " + std::string(NamespacePair::kAddresses[1]) + ";"));
}

TEST_F(LanTransferTest, TwoProgramsOnLoopback) {
    a_.address = "127.0.0.1";
    b_.address = "127.0.0.1";
    a_.port = FreeLoopbackPort();
    do {
        b_.port = FreeLoopbackPort();
    } while (b_.port == a_.port);
    ClosedPort closed;
    Exchange({}, {}, closed.port(), closed.port());
    int third = FreeLoopbackPort();
    while (third == a_.port || third == b_.port) {
        third = FreeLoopbackPort();
    }
    Restart({}, {}, third);
}

}  // namespace
}  // namespace zv
