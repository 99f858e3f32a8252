#include "transfer/transfer_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <random>
#include <thread>

namespace zv::testing {
namespace {

// Binds a socket to a loopback source address (127.0.0.x) so the server sees another peer.
void BindSource(int fd, const char* source) {
    // With a null source the kernel picks the source address; inet_pton and bind results are not
    // checked.
    if (fd < 0 || source == nullptr) {
        return;
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, source, &local.sin_addr);
    ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local);
}

}  // namespace

RawClient::RawClient(uint16_t port, const char* source) {
    // If socket fails, fd_ stays -1 and connect is skipped; if connect fails, Close resets fd_, so
    // either way ok() is false.
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    BindSource(fd_, source);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ >= 0 &&
        ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        Close();
    }
}

RawClient::~RawClient() {
    Close();
}

// Only the write half is shut, so the peer reads end of data while replies can still be read here.
void RawClient::FinishSending() {
    if (fd_ >= 0) {
        ::shutdown(fd_, SHUT_WR);
    }
}

void RawClient::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

bool RawClient::Send(std::string_view bytes) {
    while (!bytes.empty()) {
        // send may take fewer bytes than offered, so the loop advances past what was sent.
        // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE, and a return
        // of 0 also counts as failure.
        const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

std::string RawClient::ReadAll(std::chrono::milliseconds timeout) {
    std::string data;
    const auto until = std::chrono::steady_clock::now() + timeout;
    char buffer[65536];
    for (;;) {
        // Remaining time is recomputed on each pass, so the whole call stays within timeout across
        // many reads. Timeout, poll error, peer close or recv error all return what has arrived so
        // far.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return data;
        }
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            return data;
        }
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0) {
            return data;
        }
        data.append(buffer, static_cast<size_t>(n));
    }
}

// Readiness is followed by a one-byte MSG_PEEK: 0 (orderly close) or an error means closed, while
// pending data means still open and is left unread. A timeout gives false.
bool RawClient::PeerClosed(std::chrono::milliseconds timeout) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0) {
        return false;
    }
    char byte;
    return ::recv(fd_, &byte, 1, MSG_PEEK) <= 0;
}

IdleConnection::IdleConnection(uint16_t port, const char* source) {
    // SOCK_NONBLOCK lets the constructor return before the handshake completes.
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    BindSource(fd_, source);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Non-blocking: the connection is still in progress when this returns.
    (void)::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
}

// MSG_DONTWAIT sends only what fits in the socket buffer right now; the result is discarded.
void IdleConnection::TrySend(std::string_view bytes) {
    if (fd_ >= 0) {
        ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
}

IdleConnection::~IdleConnection() {
    // A moved-from object has fd_ -1, so only one owner closes the descriptor.
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

// Both texts are cut to their first 4096 bytes before logging. The user-id event returns userId_;
// the folder event passes the running question count to the callback, if one is set, then
// increments it, otherwise it returns folder_. Any other event gets a default EventAnswer.
transfer::EventAnswer RecordingEvents::Raise(int number, int32_t value, const std::string& first,
                                             const std::string& second) {
    std::lock_guard lock(mutex_);
    // Long texts are kept in part: tests that send many large messages measure the server's
    // memory, not this log's.
    constexpr size_t kKeptBytes = 4096;
    events_.push_back({number, value, first.substr(0, kKeptBytes), second.substr(0, kKeptBytes)});
    if (number == transfer::kEventUserId) {
        return transfer::EventAnswer::Text(userId_);
    }
    if (number == transfer::kEventSenderFolder) {
        if (folderAnswer_) {
            return folderAnswer_(folderQuestions_++);
        }
        return transfer::EventAnswer::Text(folder_);
    }
    return {};
}

void RecordingEvents::AnswerFolderWith(std::function<transfer::EventAnswer(int)> answer) {
    std::lock_guard lock(mutex_);
    folderAnswer_ = std::move(answer);
    // Resetting the count makes each new callback see questions numbered from 0.
    folderQuestions_ = 0;
}

std::vector<RecordingEvents::Event> RecordingEvents::Events() const {
    std::lock_guard lock(mutex_);
    // A copy is returned under the lock, so callers such as EventsOf iterate without holding it.
    return events_;
}

std::vector<RecordingEvents::Event> RecordingEvents::EventsOf(int number) const {
    std::vector<Event> some;
    for (const Event& e : Events()) {
        if (e.number == number) {
            some.push_back(e);
        }
    }
    return some;
}

ReceiveServer::ReceiveServer(const std::string& userId, const std::string& folder,
                             transfer::ServerLimits limits, transfer::ConsentTiming timing)
    : events_(std::make_shared<RecordingEvents>(userId, folder)),
      server_(transfer::kReadModeHead, limits) {
    // The handler shares events_ and stores records in records_, which is declared before server_
    // and so outlives it. Files go under folder + "/default/".
    server_.AddHandler(std::make_shared<transfer::ServerCheckUser>(events_, folder + "/default/",
                                                                   records_.Store(), timing),
                       true);
    // Port 0 lets the system choose the port; port() reads it back.
    server_.StartListening(0);
}

std::shared_ptr<transfer::TransferRecord> ReceiveServer::NextRecord() {
    int64_t id = -1;
    // TakeOldest returns -1 while the queue is empty. If nothing arrives within WaitFor's 20 s, id
    // stays -1 and null is returned.
    WaitFor([&] { return (id = records_.queue.TakeOldest()) != -1; });
    return id == -1 ? nullptr : records_.list.Find(static_cast<uint32_t>(id));
}

ReceiveServer::~ReceiveServer() {
    server_.Shutdown();
}

std::string RequestHead(const std::vector<std::pair<std::string, std::string>>& headers) {
    // Names and values are joined verbatim, without escaping.
    std::string head = "POST / HTTP/1.0\r\n";
    for (const auto& [name, value] : headers) {
        head += name + ": " + value + "\r\n";
    }
    return head + "\r\n";
}

std::string UploadRequest(const std::string& ri, const std::string& fileName,
                          const std::string& content, const std::string& boundary) {
    // Builds the same layout the send test expects from the real sender. Content-Length is
    // computed from the finished body, and FileLength from the raw content.
    std::string body =
        "--" + boundary + "\r\nContent-Disposition: form-data; name=\"x\"\r\n\r\n" + "plain\r\n";
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"fd\"; filename=\"" +
            fileName + "\"\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
            std::to_string(content.size()) + "\r\n\r\n" + content + "\r\n--" + boundary + "--";
    return RequestHead({{"CMD2", "SendAloneFile"},
                        {"si", "42"},
                        {"ri", ri},
                        {"msgid", "7"},
                        {"FileLength", std::to_string(content.size())},
                        {"Content-Type", "multipart/form-data; boundary=" + boundary},
                        {"Content-Length", std::to_string(body.size())}}) +
           body;
}

// Each minstd_rand draw fills four bytes, lowest byte first, and the tail is shorter when n is not
// a multiple of 4. For example, n = 6 takes two draws and uses only two bytes of the second. The
// same seed always yields the same bytes.
std::string PatternBytes(size_t n, unsigned seed) {
    std::string bytes(n, '\0');
    std::minstd_rand random(seed);
    for (size_t i = 0; i < n; i += 4) {
        const uint32_t word = static_cast<uint32_t>(random());
        for (size_t k = 0; k < 4 && i + k < n; ++k) {
            bytes[i + k] = static_cast<char>(word >> (8 * k));
        }
    }
    return bytes;
}

}  // namespace zv::testing
