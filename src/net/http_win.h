#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "net/curl_transfer.h"
#include "net/http_connect.h"
#include "net/proxy_setting.h"

namespace zv::net {

/// Responses held in memory are limited to this size (decompressed included) unless set.
inline constexpr size_t kDefaultMaxBodyBytes = 64 * 1024 * 1024;

/// The program's HTTP client on libcurl: one request at a time, HTTP/1.0 by default,
/// certificate checks off, no automatic redirects, proxy choice by access type.
class CHttpWin : public CHttpConnect {
public:
    CHttpWin();
    ~CHttpWin() override;

    bool Connect(std::string_view url) override;
    bool SendRequest() override;
    size_t ReadBlock(char* buffer, size_t n) override;
    bool ReadResponse(std::string& out) override;
    void CloseHandles() override;
    ReadEnd LastReadEnd() const override;

    /// The body read by the last ReadResponse.
    virtual const std::string& ResponseBody() const { return responseBody_; }
    /// The raw response head of the last request (CR LF separated, blank line included).
    virtual const std::string& RawResponseHeaders() const { return rawHeaders_; }

    /// Starts a POST of contentLength body bytes with the current headers (after Connect);
    /// the body follows through WriteBody.
    bool BeginRequest(std::uint64_t contentLength);
    /// Writes body bytes of a request started by BeginRequest.
    bool WriteBody(std::span<const char> bytes);
    /// Ends the body; when exactly Content-Length bytes were written, reads and parses the
    /// response head.
    bool EndRequest();

    /// 0 preconfigured (the user's proxy setting), 1 direct (or the recorded proxy).
    int AccessType() const { return accessType_; }
    /// Sets the access type.
    void SetAccessType(int type) { accessType_ = type; }
    /// True when the last POST failed because the peer answered before its body was sent (its
    /// response head is then in RawResponseHeaders).
    bool AnsweredEarly() const { return answeredEarly_; }
    /// errno-style code of the last failure (ETIMEDOUT for a time-out), 0 when none.
    int LastError() const { return lastError_; }
    /// Body bytes written by the last request.
    std::uint64_t BytesWritten() const { return bytesWritten_; }
    /// Replaces the reader of the user's proxy setting.
    void SetProxyReader(ProxySettingReader reader) { proxyReader_ = std::move(reader); }
    /// A flag that, once set, ends the running transfer.
    void SetStopFlag(const std::atomic<bool>* stop) { stop_ = stop; }
    /// Limit of a body read into memory by ReadResponse (decompressed included).
    void SetMaxBodyBytes(size_t bytes) { maxBodyBytes_ = bytes; }
    /// Limit of a response head.
    void SetMaxHeadBytes(size_t bytes) { maxHeadBytes_ = bytes; }

    std::chrono::milliseconds connectTimeout{20000};  ///< connect time-out

private:
    bool StartTransfer(std::uint64_t contentLength);
    bool TakeHead();
    void NoteEarlyAnswer();
    bool SendSegments();
    std::string ProxyForRequest() const;
    void FailWith(int error);

    std::unique_ptr<CurlTransfer> transfer_;
    ProxySettingReader proxyReader_;
    const std::atomic<bool>* stop_ = nullptr;
    std::string responseBody_;
    std::string rawHeaders_;
    int lastError_ = 0;
    bool answeredEarly_ = false;
    std::uint64_t bytesWritten_ = 0;
    std::uint64_t contentLength_ = 0;
    size_t maxBodyBytes_ = kDefaultMaxBodyBytes;
    size_t maxHeadBytes_ = 256 * 1024;
};

}  // namespace zv::net
