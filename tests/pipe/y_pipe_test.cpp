/*
 * Exercises the named pipe built on Unix domain sockets under a temporary home directory. It
 * covers server creation and its file mode, one-shot and retrying SendPipeMessage, keeping a live
 * name, replacing a stale socket file, and client failure state. ServeOne reads as the send-pipe
 * server does, a fixed-size head and then exactly that head's length in body bytes. It then closes
 * the connection so the same server object can accept the next client.
 */
#include "pipe/y_pipe.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

#include "pipe/pipe_header.h"
#include "testing/temp_dir.h"

namespace zv::pipe {
namespace {

struct Received {
    PipeHeader header;
    std::string body;
};

// Serves one client the way the send pipe server reads: a head, then its body.
Received ServeOne(YPipe& server) {
    Received got;
    if (!server.WaitForClient()) {
        return got;
    }
    char head[PipeHeader::kSize];
    if (server.Read(head, sizeof head, true) == sizeof head) {
        got.header = *PipeHeader::Decode(std::string_view(head, sizeof head));
        got.body.resize(got.header.length);
        got.body.resize(server.Read(got.body.data(), got.body.size(), true));
    }
    server.Close();
    return got;
}

TEST(YPipe, SendPipeMessageDeliversHeadAndGbkText) {
    testing::TempHome home;
    YPipe server;
    ASSERT_TRUE(server.CreateServer("zv2_pipe_send", 1024, 1024));
    struct stat st {};
    ASSERT_EQ(stat(YPipe::FullName("zv2_pipe_send").c_str(), &st), 0);
    // Only the owner's read and write bits may be set on the socket file.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    auto received = std::async(std::launch::async, [&] { return ServeOne(server); });
    // The path text goes out converted to GBK. The header length must match the converted byte
    // count, not the UTF-8 count.
    EXPECT_TRUE(SendPipeMessage("/tmp/泽维 a|", 0, 12345, "zv2_pipe_send"));
    const Received got = received.get();
    EXPECT_EQ(got.header.command, 12345u);
    EXPECT_EQ(got.header.control, 0u);
    EXPECT_EQ(got.header.length, got.body.size());
    EXPECT_EQ(got.body, "/tmp/\xD4\xF3\xCE\xAC a|");

    // The same server object takes the next client.
    received = std::async(std::launch::async, [&] { return ServeOne(server); });
    // An empty message still sends a head, with length 0.
    EXPECT_TRUE(SendPipeMessage("", 0, 1, "zv2_pipe_send"));
    EXPECT_EQ(received.get().header.length, 0u);
}

TEST(YPipe, AbsentPipeFailsAndRetryingSenderWaitsForTheServer) {
    testing::TempHome home;
    // With 0 as the second argument and no server, the send fails.
    EXPECT_FALSE(SendPipeMessage("x", 0, kCommandSendFiles, "nobody_listens"));

    // The threaded form keeps trying while the server comes up.
    EXPECT_TRUE(SendPipeMessage("late", 1, kCommandSendFiles, "late_pipe"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    YPipe server;
    ASSERT_TRUE(server.CreateServer("late_pipe", 1024, 1024));
    const Received got = ServeOne(server);
    EXPECT_EQ(got.header.command, kCommandSendFiles);
    EXPECT_EQ(got.body, "late");
}

TEST(YPipe, LiveServerKeepsItsNameAndStaleSocketIsReplaced) {
    testing::TempHome home;
    {
        YPipe first;
        ASSERT_TRUE(first.CreateServer("p", 1024, 1024));
        YPipe second;
        // A second server on a live name fails, so a running server keeps its name.
        EXPECT_FALSE(second.CreateServer("p", 1024, 1024));
    }
    // A socket file whose server died without removing it.
    const std::string path = YPipe::FullName("p");
    // Binding and then closing without unlinking leaves a socket file that nothing listens on, the
    // state a dead server leaves behind.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(fd);
    YPipe replacement;
    EXPECT_TRUE(replacement.CreateServer("p", 1024, 1024));
}

TEST(YPipe, ShortNameIsCutAndClientFailureKeepsErrno) {
    testing::TempHome home;
    const std::string longName(100, 'n');
    // A 100-character name and an 80-character name map to the same path, so the name is cut to at
    // most 80 characters.
    EXPECT_EQ(YPipe::FullName(longName), YPipe::FullName(std::string(80, 'n')));
    YPipe client;
    EXPECT_FALSE(client.Open("missing"));
    EXPECT_EQ(client.isOpen, 0);
    // lastError keeps the errno of the failed connect. Read and Write on the unopened client
    // return 0.
    EXPECT_EQ(client.lastError, static_cast<uint32_t>(ENOENT));
    char byte = 0;
    EXPECT_EQ(client.Read(&byte, 1, true), 0u);
    EXPECT_EQ(client.Write(&byte, 1, true), 0u);
}

}  // namespace
}  // namespace zv::pipe
