#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "net/curl_transfer.h"
#include "net/http_body.h"
#include "net/http_data_header.h"
#include "net/http_data_sub.h"
#include "net/http_url.h"
#include "net/progress_sink.h"

namespace zv::net {

/// Waits for a while; tests install one that does not sleep.
using Sleeper = std::function<void(std::chrono::milliseconds)>;

/// A request that composes itself and reads its response; its own items are the request
/// headers. The transport is supplied by a derived class.
class CHttpConnect : public CHttpDataHeader {
public:
    CHttpConnect();
    ~CHttpConnect() override;

    /// Parses the URL and prepares the transport.
    virtual bool Connect(std::string_view url) = 0;
    /// Sends the request (body included) and reads the response head.
    virtual bool SendRequest() = 0;
    /// Reads up to n body bytes; 0 at the end or on error.
    virtual size_t ReadBlock(char* buffer, size_t n) = 0;
    /// Reads the whole body of a 200 or 206 response into out (decompressed, BOMs removed).
    virtual bool ReadResponse(std::string& out) = 0;
    /// Ends the exchange and releases the transport.
    virtual void CloseHandles() = 0;
    /// How the body read by ReadBlock ended.
    virtual ReadEnd LastReadEnd() const = 0;

    /// Connect then SendRequest; on a failed send the access type is switched once and both
    /// are tried again (unless Connect already switched it).
    virtual bool Request(std::string_view url);
    /// Sets "Range" to "bytes=from-" (+ to when to > from) and clears the accept-gzip flag.
    virtual void SetRange(std::uint64_t from, std::uint64_t to = 0);
    /// Sets Host, Cookie and Accept-Encoding and composes the request text.
    virtual void BuildRequest();

    /// Composes the body from the ready body text or the form; returns its length. Sets the
    /// Content-Type for multipart bodies and turns the request into a POST.
    std::uint64_t BuildBody();

    /// Downloads url into localPath with resume and retries driven by sink; 0 success, 1 failure.
    int DownloadToFile(std::string_view url, const std::string& localPath, ProgressSink* sink);

    /// Parses url into scheme, host, port and path.
    void SetUrl(std::string_view url);
    /// The parsed URL.
    const HttpUrl& Url() const { return url_; }
    /// The form parts of the request.
    CHttpDataSub& Form() { return form_; }
    /// The form parts of the request.
    const CHttpDataSub& Form() const { return form_; }
    /// The response headers of the last request.
    const CHttpDataHeader& ResponseHeaders() const { return responseHeaders_; }
    /// The status code of the last response (0 when none).
    int StatusCode() const { return statusCode_; }
    /// The composed body of the last BuildBody.
    const HttpBody& Body() const { return body_; }
    /// The request text composed by BuildRequest (request line, headers, blank line, and the
    /// in-memory body when it is not multipart).
    const std::string& RequestText() const { return requestText_; }

    /// Sets a ready body text that is sent as it is (query text for a GET).
    void SetBody(std::string text) { readyBody_ = std::move(text); }
    /// Drops the ready body text.
    void ClearBody() { readyBody_.reset(); }

    std::string agent;         ///< User-Agent text
    bool post = false;         ///< POST instead of GET
    bool http10 = true;        ///< HTTP/1.0 requests
    bool autoRedirect = true;  ///< a GET follows redirects by itself
    bool streamFiles = false;  ///< build file parts in large-body mode whatever their size
    std::string proxyHost;     ///< proxy recorded by the connect fallback
    int proxyPort = 0;         ///< its port
    std::optional<std::string> cookieFile;  ///< cookie file of this request (else the process's)
    Sleeper sleeper;                        ///< how DownloadToFile waits
    unsigned boundarySeed = 0;  ///< seed of the boundary generator; 0 = the current time
    std::chrono::milliseconds readTimeout{30000};  ///< longest stall of a transfer

protected:
    /// The cookie text for the current URL after the od rewrite (empty = no header).
    std::string CookieText() const;

    HttpUrl url_;
    CHttpDataSub form_;
    CHttpDataHeader responseHeaders_;
    int statusCode_ = 0;
    HttpBody body_;
    std::optional<std::string> readyBody_;
    std::string requestText_;
    bool accessChangedByConnect_ = false;
    int accessType_ = 0;  ///< 0 preconfigured, 1 direct
};

/// Messages reported by DownloadToFile through OnStopBinding.
inline constexpr std::string_view kMsgCannotWrite = "无法写文件,请确保目录可写";
inline constexpr std::string_view kMsgSeekFailed = "文件定位错误";
inline constexpr std::string_view kMsgDataCut = "接收数据被中断,请查看网络";
inline constexpr std::string_view kMsgCancelled = "已取消";

}  // namespace zv::net
