#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "transfer/server_check_user.h"
#include "transfer/server_events.h"
#include "transfer/transfer_list.h"
#include "transfer/y_ftrans_recv.h"
#include "transfer/y_server_listen.h"

namespace zv::testing {

/// A TCP client of the tests: connects to 127.0.0.1, sends raw bytes, reads what comes back.
class RawClient {
public:
    /// Connects (blocking) from the loopback address source (any when null); check ok().
    explicit RawClient(uint16_t port, const char* source = nullptr);
    ~RawClient();
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    /// True when connected.
    bool ok() const { return fd_ >= 0; }
    /// Sends all bytes; false when the peer is gone.
    bool Send(std::string_view bytes);
    /// Reads until the peer closes or the time-out passes; what arrived.
    std::string ReadAll(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    /// True when the peer has closed (reads give end of data) within the time-out.
    bool PeerClosed(std::chrono::milliseconds timeout);
    /// Tells the peer nothing more will be sent (the reading side stays open).
    void FinishSending();
    /// Closes the connection.
    void Close();

private:
    int fd_ = -1;
};

/// A connection opened without waiting for the handshake, that never sends anything.
class IdleConnection {
public:
    /// Starts connecting to 127.0.0.1:port from the loopback address source (any when null).
    explicit IdleConnection(uint16_t port, const char* source = nullptr);
    ~IdleConnection();
    IdleConnection(IdleConnection&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    IdleConnection& operator=(IdleConnection&&) = delete;

    /// Sends what the socket takes now without waiting; errors are ignored (a hostile peer
    /// does not care whether the server is still there).
    void TrySend(std::string_view bytes);

private:
    int fd_ = -1;
};

/// Stands in for the page's server event function: a fixed user id and folder, and a log.
class RecordingEvents : public transfer::ServerEvents {
public:
    struct Event {
        int number;
        int32_t value;
        std::string first;
        std::string second;
    };
    RecordingEvents(std::string userId, std::string folder)
        : userId_(std::move(userId)), folder_(std::move(folder)) {}

    transfer::EventAnswer Raise(int number, int32_t value, const std::string& first,
                                const std::string& second) override;
    /// From now on the folder question (event 93) is answered by answer(n), n counting the
    /// questions from 0, instead of with the fixed folder.
    void AnswerFolderWith(std::function<transfer::EventAnswer(int)> answer);
    /// The events so far.
    std::vector<Event> Events() const;
    /// The events of one number.
    std::vector<Event> EventsOf(int number) const;

private:
    std::string userId_;
    std::string folder_;
    std::function<transfer::EventAnswer(int)> folderAnswer_;
    int folderQuestions_ = 0;
    mutable std::mutex mutex_;
    std::vector<Event> events_;
};

/// A receive server with the user check handler on an ephemeral port of 127.0.0.1.
class ReceiveServer {
public:
    /// Files go to folder; the local user id is userId.
    ReceiveServer(const std::string& userId, const std::string& folder,
                  transfer::ServerLimits limits = {}, transfer::ConsentTiming timing = {});
    ~ReceiveServer();

    uint16_t port() const { return server_.BoundPort(); }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port()) + "/"; }
    transfer::YServerListen<transfer::YFTrans_Recv>& server() { return server_; }
    RecordingEvents& events() { return *events_; }
    /// The records of this server's received files (its own, fresh list and queue).
    transfer::OwnedRecordStore& records() { return records_; }
    /// The next record announced to the page, waiting up to 20 s; null when none came.
    std::shared_ptr<transfer::TransferRecord> NextRecord();

private:
    transfer::OwnedRecordStore records_;
    std::shared_ptr<RecordingEvents> events_;
    transfer::YServerListen<transfer::YFTrans_Recv> server_;
};

/// A request head of the LAN protocol: request line, the given header lines, blank line.
std::string RequestHead(const std::vector<std::pair<std::string, std::string>>& headers);

/// A complete SendAloneFile request carrying content under the wire name fileName.
std::string UploadRequest(const std::string& ri, const std::string& fileName,
                          const std::string& content, const std::string& boundary = "--b0undary");

/// Waits until pred holds or the time-out passes; pred's last value.
template <class Pred>
bool WaitFor(Pred pred, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

/// A file of n bytes with a repeating non-trivial pattern.
std::string PatternBytes(size_t n, unsigned seed = 1);

}  // namespace zv::testing
