#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace zv::net {

/// How a response body ended.
enum class ReadEnd {
    None,   ///< still open
    Clean,  ///< all data arrived
    Cut,    ///< the peer closed before the announced length
    Error,  ///< a transport failure or time-out
};

/// One HTTP exchange on libcurl, driven from the calling thread: the body is pushed in with
/// Write (the request is started before it), the response is pulled out with Read. Memory stays
/// bounded: written bytes are staged up to a fixed amount, received bytes are held back by
/// pausing the transfer.
class CurlTransfer {
public:
    /// What to send and how.
    struct Options {
        std::string url;                   ///< full URL
        bool post = false;                 ///< POST with a body of bodyLength bytes
        std::uint64_t bodyLength = 0;      ///< exact body length for POST
        bool http10 = true;                ///< HTTP/1.0 requests
        bool followRedirects = false;      ///< follow redirects of a GET by itself
        std::vector<std::string> headers;  ///< "Name: value" lines
        std::string agent;                 ///< User-Agent text (none when empty)
        std::string proxy;                 ///< "host:port", or empty for a direct connection
        std::chrono::milliseconds connectTimeout{20000};  ///< connect time-out
        std::chrono::milliseconds idleTimeout{30000};     ///< longest stall of the transfer
        size_t maxHeadBytes = 256 * 1024;                 ///< response heads longer than this fail
        const std::atomic<bool>* stop = nullptr;  ///< set from elsewhere to end the transfer
    };

    CurlTransfer();
    ~CurlTransfer();
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;

    /// Starts the request. GET: waits for the response head. POST: the body follows by Write.
    bool Start(Options options);
    /// Pushes body bytes; false when the transfer failed.
    bool Write(std::span<const char> bytes);
    /// Ends the body and waits for the response head.
    bool FinishBody();
    /// Reads up to n body bytes; 0 at the end of the body or on failure (see End()).
    size_t Read(char* buffer, size_t n);

    /// The raw response head (status line and header lines, CR LF separated).
    const std::string& RawHead() const { return rawHead_; }
    /// The response status code, 0 before a head arrived.
    int Status() const { return status_; }
    /// How the body ended (None while open).
    ReadEnd End() const;
    /// errno-style code of the last failure (ETIMEDOUT for time-outs), 0 when none.
    int LastError() const { return lastError_; }
    /// libcurl's text for the last failure.
    const std::string& ErrorText() const { return errorText_; }
    /// True when the response head of a POST arrived before the whole body was handed to the
    /// connection: the peer answered without waiting for the rest (a refusal). Writing then
    /// fails at once instead of pushing the rest of the body at a peer that does not want it.
    bool AnsweredEarly() const {
        return options_.post && headDone_ && bytesSent_ < options_.bodyLength;
    }
    /// Body bytes handed to the connection so far.
    std::uint64_t BytesSent() const { return bytesSent_; }

private:
    struct Handles;
    static size_t OnHeader(char* data, size_t size, size_t count, void* self);
    static size_t OnWrite(char* data, size_t size, size_t count, void* self);
    static size_t OnRead(char* data, size_t size, size_t count, void* self);

    template <typename Ready>
    bool Drive(Ready ready);
    void Fail(int error, std::string text);
    void Unpause();
    size_t Available() const { return rxBuffer_.size() - rxPos_; }

    std::unique_ptr<Handles> handles_;
    Options options_;
    std::string rawHead_;
    int status_ = 0;
    bool headDone_ = false;
    bool headTooLarge_ = false;
    bool hasLocation_ = false;
    bool finished_ = false;
    int result_ = 0;  // CURLcode of the finished transfer
    int lastError_ = 0;
    std::string errorText_;
    std::vector<char> txBuffer_;
    size_t txPos_ = 0;
    std::vector<char> rxBuffer_;
    size_t rxPos_ = 0;
    bool sendPaused_ = false;
    bool recvPaused_ = false;
    std::uint64_t bytesSent_ = 0;
    std::uint64_t progress_ = 0;  // bytes moved either way, to tell a stall
};

}  // namespace zv::net
