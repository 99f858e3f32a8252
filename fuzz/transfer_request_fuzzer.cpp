// libFuzzer entry for the receive server: arbitrary bytes arrive as one request from a peer (a
// head, then a message or an upload body) and are served to the end by the user check handler,
// exactly as a connection thread serves them; the wire parsers also see the bytes directly.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "transfer/server_check_user.h"
#include "transfer/wire_protocol.h"
#include "transfer/y_ftrans_recv.h"

namespace {

// The page: a fixed user id and a folder under /tmp that is emptied after every input.
class Events : public zv::transfer::ServerEvents {
public:
    std::optional<std::string> Raise(int number, int32_t, const std::string&,
                                     const std::string&) override {
        if (number == zv::transfer::kEventUserId) {
            return std::string("u1");
        }
        if (number == zv::transfer::kEventSenderFolder) {
            return Folder();
        }
        return std::nullopt;
    }
    static std::string Folder() { return "/tmp/zv_transfer_fuzz_" + std::to_string(getpid()); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)zv::transfer::ParseHeaderNumber(bytes);
    (void)zv::transfer::MatchFilePartHeader(bytes);
    (void)zv::transfer::SafeRelativeName(bytes);
    if (size > 100000) {
        return 0;  // more than the socket pair holds without a reader
    }
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        return 0;
    }
    const int buffer = 512 * 1024;
    setsockopt(ends[0], SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
    setsockopt(ends[1], SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    for (std::string_view left = bytes; !left.empty();) {
        const ssize_t n = send(ends[0], left.data(), left.size(), MSG_NOSIGNAL);
        if (n <= 0) {
            break;
        }
        left.remove_prefix(static_cast<size_t>(n));
    }
    shutdown(ends[0], SHUT_WR);  // the peer has said everything: no read waits
    {
        zv::transfer::YSocket<char> accepted(ends[1]);
        zv::transfer::YFTrans_Recv connection;
        connection.Attach(accepted);
        zv::transfer::OwnedRecordStore records;
        zv::transfer::ServerCheckUser handler(std::make_shared<Events>(), Events::Folder(),
                                              records.Store());
        try {
            if (connection.ReadHeader() > 0 && handler.CanHandle(nullptr, 0, connection)) {
                handler.Handle(connection);
            }
        } catch (const zv::transfer::SocketError&) {
        }
    }
    close(ends[0]);
    close(ends[1]);
    zv::platform::RemoveTree(Events::Folder());
    return 0;
}
