// Hostile peers against a real receiving engine on 127.0.0.1. Every case checks that no byte
// lands outside the receive folder, that nothing incomplete is reported as a success, and (at
// the end of each test) that the server still serves a real transfer.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <thread>

#include "base/encoding.h"
#include "testing/temp_dir.h"
#include "transfer/transfer_fixture.h"
#include "transfer/wire_protocol.h"

namespace zv::transfer {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::RawClient;
using testing::ReadFile;
using testing::RequestHead;
using testing::UploadRequest;

// Resident memory of this process in bytes.
size_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    size_t resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// Bytes the allocator has handed out and not yet got back (the live heap of this process).
size_t LiveHeapBytes() {
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Raises the descriptor limit for tests that open many connections.
bool RaiseDescriptorLimit(rlim_t want) {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = std::min(limit.rlim_max, want);
    setrlimit(RLIMIT_NOFILE, &limit);
    return limit.rlim_cur >= want;
}

class HostilePeers : public ::testing::Test {
protected:
    HostilePeers() : server_("u1", Folder()) {
        fs::create_directories(Folder());
        fs::create_directories(Outside());
        testing::WriteFile(Outside() + "/secret", "keep");
        before_ = OutsideState();
    }

    void TearDown() override {
        EXPECT_EQ(OutsideState(), before_) << "something outside the folder changed";
        // The server serves a real transfer at the end, from a fresh address.
        const std::string content = testing::PatternBytes(1 << 20, 99);
        const std::string name = "final-" + std::to_string(++finals_) + ".bin";
        EXPECT_EQ(Exchange(UploadRequest("u1", name, content), "127.0.0.9"), kSuccessReply);
        EXPECT_TRUE(ReadFile(Folder() + "/" + name) == content);
    }

    std::string Folder() const { return dir_.path() + "/in"; }
    std::string Outside() const { return dir_.path() + "/outside"; }

    // Sends request bytes on a new connection and returns everything the server answered.
    std::string Exchange(const std::string& request, const char* source = nullptr) {
        RawClient client(server_.port(), source);
        EXPECT_TRUE(client.ok());
        client.Send(request);
        return client.ReadAll(20s);
    }

    // Every entry of the test folder outside the receive folder, with its content (a link by
    // its target, a FIFO by its kind).
    std::map<std::string, std::string> OutsideState() const {
        std::map<std::string, std::string> state;
        for (auto it = fs::recursive_directory_iterator(dir_.path());
             it != fs::recursive_directory_iterator(); ++it) {
            const std::string path = it->path().string();
            if (path == Folder()) {
                it.disable_recursion_pending();  // the receive folder itself is not compared
                continue;
            }
            if (it->is_symlink()) {
                state[path] = "link:" + fs::read_symlink(it->path()).string();
                it.disable_recursion_pending();
            } else if (it->is_regular_file()) {
                state[path] = ReadFile(path);
            } else {
                state[path] = it->is_directory() ? "dir" : "other";
            }
        }
        return state;
    }

    // The names in the receive folder (temporary files included).
    std::set<std::string> FolderNames(const std::string& folder) const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    testing::TempDir dir_;
    testing::ReceiveServer server_;
    std::map<std::string, std::string> before_;
    static inline int finals_ = 0;
};

TEST_F(HostilePeers, EntriesPlantedUnderTheIncomingNameAreNeverWrittenThrough) {
    struct Case {
        const char* what;
        const char* name;  // the incoming name; the planted entry has it too
        std::function<void(const std::string& planted)> plant;
        const char* landsAs;  // where the upload lands, or null when it must fail
    };
    const std::string secret = Outside() + "/secret";
    const Case cases[] = {
        {"a link to a file outside", "a.txt",
         [&](const std::string& p) { fs::create_symlink(secret, p); }, "a (2).txt"},
        {"a dangling link to a place outside", "b.txt",
         [&](const std::string& p) { fs::create_symlink(Outside() + "/new.txt", p); }, "b (2).txt"},
        {"a hard link to a file outside", "c.txt",
         [&](const std::string& p) { fs::create_hard_link(secret, p); }, "c (2).txt"},
        {"a FIFO", "d.txt", [&](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         "d (2).txt"},
        {"a linked sub-folder", "sub/e.txt",
         [&](const std::string&) { fs::create_directory_symlink(Outside(), Folder() + "/sub"); },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.plant(Folder() + "/" + c.name);
        const std::string content = std::string("data for ") + c.what;
        const auto start = std::chrono::steady_clock::now();
        const std::string reply = Exchange(UploadRequest("u1", c.name, content));
        // Nothing blocks the connection (a FIFO without reader would).
        EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
        if (c.landsAs != nullptr) {
            EXPECT_EQ(reply, kSuccessReply);
            EXPECT_EQ(ReadFile(Folder() + "/" + c.landsAs), content);
        } else {
            EXPECT_NE(reply, kSuccessReply);
        }
        auto record = server_.NextRecord();
        if (record != nullptr) {
            ASSERT_TRUE(testing::WaitFor([&] { return record->progress.finished.load(); }));
            const std::string expected =
                c.landsAs != nullptr ? Folder() + "/" + c.landsAs : std::string();
            if (c.landsAs != nullptr) {
                EXPECT_EQ(record->Texts().filePath, expected);
            } else {
                EXPECT_NE(record->errorState.load(), kErrorNone);
            }
        }
    }
    // The planted entries are still what they were.
    EXPECT_EQ(fs::read_symlink(Folder() + "/a.txt"), secret);
    EXPECT_TRUE(fs::is_fifo(Folder() + "/d.txt"));
    EXPECT_EQ(ReadFile(Folder() + "/c.txt"), "keep");
}

TEST_F(HostilePeers, TwoUploadsOfOneNameAtOnceEachEndAsTheirOwnCompleteFile) {
    const std::string first = testing::PatternBytes(300000, 1);
    const std::string second = testing::PatternBytes(300000, 2);
    const std::string requests[] = {UploadRequest("u1", "same.bin", first),
                                    UploadRequest("u1", "same.bin", second)};
    RawClient a(server_.port());
    RawClient b(server_.port());
    // Interleaved: both have started their file before either ends.
    a.Send(requests[0].substr(0, 150000));
    b.Send(requests[1].substr(0, 150000));
    std::this_thread::sleep_for(200ms);
    b.Send(requests[1].substr(150000));
    a.Send(requests[0].substr(150000));
    EXPECT_EQ(a.ReadAll(), kSuccessReply);
    EXPECT_EQ(b.ReadAll(), kSuccessReply);
    const std::set<std::string> contents = {ReadFile(Folder() + "/same.bin"),
                                            ReadFile(Folder() + "/same (2).bin")};
    EXPECT_EQ(contents, (std::set<std::string>{first, second}));
    EXPECT_EQ(FolderNames(Folder()), (std::set<std::string>{"same.bin", "same (2).bin"}));
}

TEST_F(HostilePeers, AFailedReceiveLeavesTheGoodCopyAndNoPartialFile) {
    const std::string content = testing::PatternBytes(400000, 5);
    const std::string request = UploadRequest("u1", "good.bin", content);
    enum class Way { kSenderGone, kSenderKilled, kCancelled, kLyingLength };
    const std::pair<const char*, Way> ways[] = {
        {"the sender goes away midway", Way::kSenderGone},
        {"the sending process is killed midway", Way::kSenderKilled},
        {"the page cancels the record", Way::kCancelled},
        {"the announced file length is above the part's", Way::kLyingLength},
    };
    testing::WriteFile(Folder() + "/good.bin", "the good copy");
    for (const auto& [what, way] : ways) {
        SCOPED_TRACE(what);
        std::string reply;
        if (way == Way::kSenderGone) {
            RawClient client(server_.port());
            client.Send(request.substr(0, request.size() / 2));
            std::this_thread::sleep_for(100ms);
            client.Close();
        } else if (way == Way::kSenderKilled) {
            const uint16_t port = server_.port();
            const std::string half = request.substr(0, request.size() / 2);
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                RawClient client(port);
                client.Send(half);
                ::kill(::getpid(), SIGKILL);
            }
            int status = 0;
            ::waitpid(child, &status, 0);
            EXPECT_TRUE(WIFSIGNALED(status));
        } else if (way == Way::kCancelled) {
            RawClient client(server_.port());
            client.Send(request.substr(0, request.size() / 2));
            auto record = server_.NextRecord();
            ASSERT_TRUE(record);
            record->progress.cancelled.store(true);
            client.Send(request.substr(request.size() / 2));
            reply = client.ReadAll();
            EXPECT_EQ(record->ResultText(), "0\r\n您已取消");
        } else {
            std::string lying = request;
            const std::string announced = "FileLength: " + std::to_string(content.size());
            lying.replace(lying.find(announced), announced.size(), "FileLength: 999999999");
            reply = Exchange(lying);
        }
        if (way != Way::kCancelled) {
            auto record = server_.NextRecord();
            ASSERT_TRUE(record);
            ASSERT_TRUE(testing::WaitFor([&] { return record->progress.finished.load(); }));
            EXPECT_NE(record->errorState.load(), kErrorNone);
        }
        EXPECT_NE(reply, kSuccessReply);
        EXPECT_EQ(ReadFile(Folder() + "/good.bin"), "the good copy");
        // The temporary file of the failed receive is gone too.
        ASSERT_TRUE(testing::WaitFor(
            [&] { return FolderNames(Folder()) == std::set<std::string>{"good.bin"}; }, 5s));
    }
}

TEST_F(HostilePeers, HostileNamesAndLyingLengthsNeverLeaveTheFolderOrSucceed) {
    // Names that climb, start at a root or a drive, or hide a NUL: all land inside.
    const std::string names[] = {
        "..\\..\\x1",
        "../../x2",
        "/tmp/x3",
        "C:\\Windows\\x4",
        "\\\\host\\share\\x5",
        base::Utf8ToGb18030("..\\中文\\..\\..\\x6"),
        std::string("x7\0/../../x8", 12),
    };
    for (const std::string& name : names) {
        const std::string reply = Exchange(UploadRequest("u1", name, "n"));
        EXPECT_TRUE(reply == kSuccessReply || reply.empty()) << name;
    }
    // Lengths that lie: a part longer than the body that comes, a body that stops, a negative
    // part length. None is a success, and no file is left under the name.
    std::string longPart = UploadRequest("u1", "long.bin", "abc");
    longPart.replace(longPart.find("Content-Length: 3\r\n"), 19, "Content-Length: 90\r\n");
    std::string negative = UploadRequest("u1", "neg.bin", "abc");
    negative.replace(negative.find("Content-Length: 3\r\n"), 19, "Content-Length: -3\r\n");
    const std::string full = UploadRequest("u1", "cut.bin", testing::PatternBytes(5000));
    const std::pair<std::string, std::string> lies[] = {
        {longPart, "long.bin"},
        {negative, "neg.bin"},
        {full.substr(0, full.size() - 100), "cut.bin"},
    };
    for (const auto& [request, name] : lies) {
        RawClient client(server_.port());
        client.Send(request);
        client.FinishSending();  // the peer says it has sent everything
        EXPECT_NE(client.ReadAll(15s), kSuccessReply) << name;
        EXPECT_FALSE(fs::exists(Folder() + "/" + name)) << name;
    }
}

TEST_F(HostilePeers, AFullFileSystemFailsTheReceiveAndGivesItsSpaceBack) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "mounting a small file system needs root";
    }
    if (::mount("zvtest", Folder().c_str(), "tmpfs", 0, "size=512k") != 0) {
        GTEST_SKIP() << "cannot mount a tmpfs here";
    }
    struct Unmount {
        std::string path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{Folder()};

    EXPECT_NE(Exchange(UploadRequest("u1", "big.bin", testing::PatternBytes(1 << 20))),
              kSuccessReply);
    auto record = server_.NextRecord();
    ASSERT_TRUE(record);
    ASSERT_TRUE(testing::WaitFor([&] { return record->progress.finished.load(); }));
    EXPECT_NE(record->errorState.load(), kErrorNone);
    // The space of the failed file came back: a file of 400 KB fits afterwards.
    const std::string small = testing::PatternBytes(400000, 4);
    EXPECT_EQ(Exchange(UploadRequest("u1", "small.bin", small)), kSuccessReply);
    EXPECT_TRUE(ReadFile(Folder() + "/small.bin") == small);
    EXPECT_EQ(FolderNames(Folder()), std::set<std::string>{"small.bin"});
}

TEST_F(HostilePeers, OneAddressTricklingHeadsCannotKeepARealTransferOut) {
    ASSERT_TRUE(RaiseDescriptorLimit(4096)) << "too few descriptors for this test";
    // A thousand connections from one address, each sending its head a byte at a time.
    std::vector<testing::IdleConnection> flood;
    for (int i = 0; i < 1000; ++i) {
        flood.emplace_back(server_.port(), "127.0.0.2");
    }
    std::atomic<bool> done{false};
    std::thread trickle([&] {
        const std::string head = RequestHead({{"CMD2", "TestLanUser"}, {"ri", "u1"}});
        for (size_t at = 0; !done.load(); at = (at + 1) % (head.size() - 4)) {
            for (auto& connection : flood) {
                connection.TrySend(head.substr(at, 1));
            }
            std::this_thread::sleep_for(500ms);
        }
    });
    // Give the flood time to take every slot it can (all of them, where nothing stops it).
    testing::WaitFor([&] { return server_.server().BusyConnections() >= 256; }, 6s);
    // A real 10 MB send from another address is served meanwhile.
    const std::string content = testing::PatternBytes(10 << 20, 8);
    const auto start = std::chrono::steady_clock::now();
    RawClient real(server_.port(), "127.0.0.3");
    real.Send(UploadRequest("u1", "real.bin", content));
    EXPECT_EQ(real.ReadAll(15s), kSuccessReply);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 15s);
    EXPECT_TRUE(ReadFile(Folder() + "/real.bin") == content);
    done.store(true);
    trickle.join();
}

TEST_F(HostilePeers, BodiesAnnouncedButNeverSentCostNoMemoryAndWavesDoNotGrowIt) {
    ASSERT_TRUE(RaiseDescriptorLimit(4096)) << "too few descriptors for this test";
    const std::string silent =
        RequestHead({{"CMD2", "SendMsg"}, {"ri", "u1"}, {"Content-Length", "4194304"}});
    const size_t before = ResidentBytes();
    {
        // 256 messages from eight addresses announce 4 MiB each and send nothing.
        std::vector<std::unique_ptr<RawClient>> peers;
        for (int i = 0; i < 256; ++i) {
            const std::string source = "127.0.1." + std::to_string(1 + i % 8);
            peers.push_back(std::make_unique<RawClient>(server_.port(), source.c_str()));
            peers.back()->Send(silent);
        }
        testing::WaitFor([&] { return server_.server().BusyConnections() >= 256; }, 5s);
        std::this_thread::sleep_for(300ms);
        const size_t held = ResidentBytes();
        std::cout << "resident memory: " << before / 1024 << " KiB before, " << held / 1024
                  << " KiB with 256 silent 4 MiB bodies\n";
        EXPECT_LT(held, before + (64u << 20));
    }
    // Waves of real 1 MiB messages: memory held does not grow from wave to wave.
    const std::string text(1 << 20, 'm');
    const std::string message =
        RequestHead({{"CMD2", "SendMsg"}, {"ri", "u1"}, {"Content-Length", "1048576"}}) + text;
    auto wave = [&] {
        std::vector<std::thread> senders;
        std::atomic<int> ok{0};
        for (int i = 0; i < 64; ++i) {
            senders.emplace_back([&, i] {
                const std::string source = "127.0.2." + std::to_string(1 + i % 4);
                if (Exchange(message, source.c_str()) == kSuccessReply) {
                    ++ok;
                }
            });
        }
        for (auto& t : senders) {
            t.join();
        }
        testing::WaitFor([&] { return server_.server().BusyConnections() == 0; }, 5s);
        std::this_thread::sleep_for(100ms);  // the last connection thread finishes its cleanup
        return ok.load();
    };
    // After a wave nothing of it is held: live buffers do not pile up from wave to wave. (The
    // resident size is shown too; it moves with the allocator's caches and this test's own
    // threads, so it is not held to a bound here.)
    EXPECT_EQ(wave(), 64);
    const size_t live = LiveHeapBytes();
    const size_t resident = ResidentBytes();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(wave(), 64);
    }
    std::cout << "after message waves: live heap " << live / 1024 << " KiB, then "
              << LiveHeapBytes() / 1024 << " KiB; resident " << resident / 1024 << " KiB, then "
              << ResidentBytes() / 1024 << " KiB\n";
    EXPECT_LT(LiveHeapBytes(), live + (4u << 20));
}

TEST_F(HostilePeers, TheListenerSurvivesRunningOutOfDescriptors) {
    // Connections that arrive while every descriptor is taken cannot be accepted for a while.
    std::vector<int> clients;
    for (int i = 0; i < 3; ++i) {
        clients.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    }
    rlimit saved{};
    getrlimit(RLIMIT_NOFILE, &saved);
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(*std::max_element(clients.begin(), clients.end()) + 1);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    std::vector<int> fillers;
    for (int fd = ::dup(0); fd >= 0; fd = ::dup(0)) {
        fillers.push_back(fd);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(server_.port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int fd : clients) {
        EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    }
    std::this_thread::sleep_for(500ms);  // the listener meets the exhausted table meanwhile
    for (int fd : fillers) {
        ::close(fd);
    }
    setrlimit(RLIMIT_NOFILE, &saved);

    // The connections that waited are served, and so is a new one.
    const std::string probe = RequestHead({{"CMD2", "TestLanUser"}, {"ri", "u1"}});
    for (int fd : clients) {
        const timeval wait{20, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        ::send(fd, probe.data(), probe.size(), MSG_NOSIGNAL);
        std::string reply;
        char buffer[64];
        for (ssize_t n = ::recv(fd, buffer, sizeof buffer, 0); n > 0;
             n = ::recv(fd, buffer, sizeof buffer, 0)) {
            reply.append(buffer, static_cast<size_t>(n));
        }
        EXPECT_EQ(reply, kSuccessReply);
        ::close(fd);
    }
    EXPECT_EQ(Exchange(probe), kSuccessReply);
}

}  // namespace
}  // namespace zv::transfer
