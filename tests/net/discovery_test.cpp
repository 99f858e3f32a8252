// LAN discovery: the datagram byte for byte and its strict parser, and two engines on the
// loopback network (a port of the test's own, the loopback broadcast address only) finding
// each other, hearing a goodbye, expiring a silent peer and staying quiet under a hello flood.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/discovery_datagram.h"
#include "net/discovery_engine.h"
#include "net/discovery_socket.h"
#include "testing/udp_port.h"

namespace zv::net {
namespace {

using namespace std::chrono_literals;

// Copies the characters of a text as bytes, so plain text can be fed to the parser.
std::vector<uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

TEST(DiscoveryDatagram, LaidOutByteForByteAndReadBack) {
    // Fields in order: kind, port, user id, instance and name.
    const DiscoveryDatagram datagram{DiscoveryKind::Here, 8686, 1001, 0xA1B2C3D4, "张三"};
    // Multi-byte fields are big-endian: 8686 is 0x21EE and 1001 is 0x03E9; the fixed head is 4 + 1
    // + 1 + 2 + 4 + 4 + 1 = 17 bytes before the name.
    const std::vector<uint8_t> expected = {'z',  'v',  'L',  'D',   // magic
                                           1,                       // version
                                           2,                       // kind: here
                                           0x21, 0xEE,              // port 8686
                                           0x00, 0x00, 0x03, 0xE9,  // user id 1001
                                           0xA1, 0xB2, 0xC3, 0xD4,  // instance
                                           6,                       // name length
                                           0xE5, 0xBC, 0xA0, 0xE4, 0xB8, 0x89};
    EXPECT_EQ(EncodeDiscovery(datagram), expected);
    EXPECT_EQ(ParseDiscovery(expected), datagram);
}

TEST(DiscoveryDatagram, LongOrBrokenNamesAreCutOrLeftOut) {
    DiscoveryDatagram datagram{DiscoveryKind::Hello, 1, 7, 9, ""};
    for (int i = 0; i < 30; ++i) {
        datagram.name += "名";  // 3 bytes each: 90 in all
    }
    std::optional<DiscoveryDatagram> back = ParseDiscovery(EncodeDiscovery(datagram));
    ASSERT_TRUE(back);
    // The cut falls on a character boundary: 22 characters would need 66 bytes, so 21 are kept and
    // none is split.
    EXPECT_EQ(back->name.size(), 63u);  // 21 whole characters, none split
    datagram.name = "bad\xff";
    // A name that is not valid UTF-8 comes back empty, while the datagram itself is still taken.
    back = ParseDiscovery(EncodeDiscovery(datagram));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, "");
}

TEST(DiscoveryDatagram, ParserTakesOnlyWhatTheFormatAllows) {
    // The good datagram is 17 head bytes plus a 2-byte name, 19 in all, so size 18 cuts the name
    // and size 20 adds one byte.
    const std::vector<uint8_t> good = EncodeDiscovery({DiscoveryKind::Bye, 80, 5, 6, "ab"});
    ASSERT_TRUE(ParseDiscovery(good));
    // Returns a copy of the good datagram with one byte changed.
    const auto with = [&](size_t offset, uint8_t value) {
        std::vector<uint8_t> bytes = good;
        bytes[offset] = value;
        return bytes;
    };
    // Returns a copy cut or padded with 'x' to the given size.
    const auto withSize = [&](size_t size) {
        std::vector<uint8_t> bytes = good;
        bytes.resize(size, 'x');
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool taken;
    };
    const Case cases[] = {
        {"empty", {}, false},
        {"head only, short", withSize(16), false},
        {"name cut short", withSize(18), false},
        {"a byte after the name in version 1", withSize(20), false},
        {"other magic", with(0, 'Z'), false},
        {"version 0", with(4, 0), false},
        {"later version with more fields",
         [&] {
             // Version 2 with five extra bytes is taken: later versions may append fields this
             // parser skips.
             std::vector<uint8_t> b = withSize(24);
             b[4] = 2;
             return b;
         }(),
         true},
        {"kind 0", with(5, 0), false},
        {"kind 4", with(5, 4), false},
        {"port 0",
         [&] {
             // Bytes 6 and 7 hold the port; both are zeroed.
             std::vector<uint8_t> b = with(6, 0);
             b[7] = 0;
             return b;
         }(),
         false},
        {"user id 0",
         [&] {
             // Bytes 8 to 11 hold the user id; with id 5 only byte 11 is non-zero, so clearing it
             // gives 0.
             std::vector<uint8_t> b = with(11, 0);
             return b;
         }(),
         false},
        {"user id above 2^31-1", with(8, 0x80), false},
        {"name length 65",
         [&] {
             // The buffer holds all 65 announced bytes, so only the length limit can reject it.
             std::vector<uint8_t> b = withSize(17 + 65);
             b[16] = 65;
             return b;
         }(),
         false},
        {"name not UTF-8", with(17, 0xC0), false},
        {"control character in the name", with(18, '\n'), false},
        {"text that only looks alike", Bytes("zvLD hello from a stranger"), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseDiscovery(c.bytes).has_value(), c.taken) << c.what;
    }
}

using testing::FreeUdpPort;
using testing::kLoopbackBroadcast;

// What one engine's listener heard, as "found 2002 李四 127.0.0.1:9002" lines.
class Heard {
public:
    // Lines are appended under mutex_ because WaitFor and Lines read them from the test's thread.
    DiscoveryEngine::Listener Listener() {
        return [this](DiscoveryChange change, const DiscoveredPeer& p) {
            std::lock_guard lock(mutex_);
            lines_.push_back(std::string(change == DiscoveryChange::Found ? "found " : "gone ") +
                             std::to_string(p.userId) + " " + p.name + " " + p.address + ":" +
                             std::to_string(p.port));
        };
    }
    // Waits until a line is there; true when it came in time.
    bool WaitFor(const std::string& line, std::chrono::milliseconds within = 3s) {
        // Polls every 10 ms until the line appears or the time is up.
        const auto until = std::chrono::steady_clock::now() + within;
        while (std::chrono::steady_clock::now() < until) {
            {
                std::lock_guard lock(mutex_);
                if (std::find(lines_.begin(), lines_.end(), line) != lines_.end()) {
                    return true;
                }
            }
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
    std::vector<std::string> Lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

class DiscoveryEngineTest : public ::testing::Test {
protected:
    // Short intervals let announcing, expiry and answering all happen within a test's timeouts;
    // only the loopback broadcast address is sent to.
    DiscoverySettings Settings() const {
        DiscoverySettings s;
        s.udpPort = port_;
        s.targets = [] { return std::vector<uint32_t>{kLoopbackBroadcast}; };
        s.announceEvery = 200ms;
        s.expireAfter = 700ms;
        s.answerGap = 1000ms;
        return s;
    }

    // Each test takes a free UDP port of its own, so tests do not hear each other.
    uint16_t port_ = FreeUdpPort();
};

TEST_F(DiscoveryEngineTest, TwoProgramsFindEachOtherAndHearTheGoodbye) {
    Heard heardA;
    Heard heardB;
    DiscoveryEngine a(Settings());
    DiscoveryEngine b(Settings());
    // Both engines share one port on one host and see each other at 127.0.0.1.
    ASSERT_TRUE(a.Start({1001, "张三", 9001}, heardA.Listener())) << a.LastError();
    ASSERT_TRUE(b.Start({2002, "李四", 9002}, heardB.Listener())) << b.LastError();
    EXPECT_TRUE(heardA.WaitFor("found 2002 李四 127.0.0.1:9002"));
    EXPECT_TRUE(heardB.WaitFor("found 1001 张三 127.0.0.1:9001"));
    // a lists only b, not itself.
    ASSERT_EQ(a.Peers().size(), 1u);
    EXPECT_EQ(a.Peers()[0].name, "李四");

    // A new name is news; the same one announced again is not.
    ASSERT_TRUE(b.Start({2002, "李四 (会议室)", 9002}, heardB.Listener()));
    EXPECT_TRUE(heardA.WaitFor("found 2002 李四 (会议室) 127.0.0.1:9002"));

    // Stopping says goodbye at once, long before the peer would expire.
    const auto before = std::chrono::steady_clock::now();
    b.Stop();
    EXPECT_TRUE(heardA.WaitFor("gone 2002 李四 (会议室) 127.0.0.1:9002", 500ms));
    EXPECT_LT(std::chrono::steady_clock::now() - before, 500ms);
    EXPECT_TRUE(a.Peers().empty());
    const std::vector<std::string> lines = heardA.Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "found 2002 李四 127.0.0.1:9002"), 1)
        << "periodic announcements are not news";
}

// Sends datagrams from one loopback address (127.0.0.x) to the loopback broadcast address.
class LoopbackSender {
public:
    // Binds to 127.0.0.x on the engine's port, so each sender shows up as a peer with its own
    // address; SO_BROADCAST lets it send to the broadcast address.
    LoopbackSender(uint8_t lastOctet, uint16_t port) : port_(port) {
        const int on = 1;
        setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        // 0x7F000000 | lastOctet is 127.0.0.lastOctet in host order.
        address.sin_addr.s_addr = htonl(0x7F000000u | lastOctet);
        bound_ = bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~LoopbackSender() { close(fd_); }
    LoopbackSender(const LoopbackSender&) = delete;
    LoopbackSender& operator=(const LoopbackSender&) = delete;

    bool bound() const { return bound_; }
    void Send(const DiscoveryDatagram& datagram) {
        const std::vector<uint8_t> bytes = EncodeDiscovery(datagram);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port_);
        to.sin_addr.s_addr = htonl(kLoopbackBroadcast);
        sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }

private:
    // If socket fails, fd_ is -1, bind fails and bound() reports false.
    int fd_ = socket(AF_INET, SOCK_DGRAM, 0);
    uint16_t port_;
    bool bound_ = false;
};

TEST_F(DiscoveryEngineTest, SilentPeerExpiresAndHelloFloodGetsFewAnswersAndABoundedList) {
    DiscoverySettings settings = Settings();
    settings.maxPeers = 20;
    settings.maxPeersPerAddress = 8;
    // Periodic announcements are pushed far out, so any send counted below is an answer.
    settings.announceEvery = 10s;  // only answers count below
    Heard heard;
    DiscoveryEngine engine(settings);
    ASSERT_TRUE(engine.Start({1001, "张三", 9001}, heard.Listener()));
    std::vector<std::unique_ptr<LoopbackSender>> senders;
    for (uint8_t octet = 2; octet <= 5; ++octet) {
        senders.push_back(std::make_unique<LoopbackSender>(octet, port_));
        ASSERT_TRUE(senders.back()->bound());
    }

    // One announcement, then silence: gone after the expiry time.
    senders[0]->Send({DiscoveryKind::Here, 80, 77, 1, "x"});
    EXPECT_TRUE(heard.WaitFor("found 77 x 127.0.0.2:80"));
    // The peer expires after 700 ms without news; the 2 s wait leaves room for the check interval.
    EXPECT_TRUE(heard.WaitFor("gone 77 x 127.0.0.2:80", 2s));

    // 4 x 250 hellos from 1000 "programs" on four addresses within a moment: the engine
    // answers once per answer gap, not once per hello; it keeps at most 8 peers of one address
    // and 20 in all.
    std::this_thread::sleep_for(1100ms);  // past the answer gap of the start
    const uint64_t sentBefore = engine.SentCount();
    for (uint32_t id = 1; id <= 250; ++id) {
        for (size_t s = 0; s < senders.size(); ++s) {
            // Every datagram carries a distinct user id: sender 0 uses 1001 to 1250 and sender 3
            // uses 4001 to 4250, 1000 in all.
            const uint32_t user = static_cast<uint32_t>(1000 * (s + 1) + id);
            senders[s]->Send({DiscoveryKind::Hello, 80, user, user, "flood"});
        }
    }
    std::this_thread::sleep_for(200ms);  // well within the expiry time
    const std::vector<DiscoveredPeer> peers = engine.Peers();
    // With four addresses at 8 each, 32 would be allowed, so the overall limit of 20 is the one
    // that binds.
    EXPECT_EQ(peers.size(), 20u);
    std::map<std::string, int> perAddress;
    for (const DiscoveredPeer& p : peers) {
        ++perAddress[p.address];
    }
    for (const auto& [address, count] : perAddress) {
        EXPECT_LE(count, 8) << address;
    }
    std::this_thread::sleep_for(1300ms);
    // Over about 1.5 s since the flood began, the 1 s answer gap allows one or two answers, never
    // one per hello.
    EXPECT_LE(engine.SentCount() - sentBefore, 2u);
    EXPECT_GE(engine.SentCount() - sentBefore, 1u);
}

TEST_F(DiscoveryEngineTest, StartFailsWithAReasonWhenAnotherProgramHoldsThePort) {
    // A socket without address reuse owns the port: nobody else may bind it.
    const int holder = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port_);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    DiscoveryEngine engine(Settings());
    // An empty listener is accepted; Start fails only because the port is taken.
    EXPECT_FALSE(engine.Start({1, "x", 1}, {}));
    EXPECT_NE(engine.LastError().find("bind"), std::string::npos) << engine.LastError();
    EXPECT_FALSE(engine.Running());
    ::close(holder);
    // Once the port is free, the same engine starts, so a failed Start leaves it ready to retry.
    EXPECT_TRUE(engine.Start({1, "x", 1}, {})) << engine.LastError();
}

}  // namespace
}  // namespace zv::net
