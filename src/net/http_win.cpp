/*
 * Runs one libcurl transfer per request. Connect takes the URL; SendRequest builds body and
 * headers, starts the transfer, streams the body segments and takes the response head;
 * ReadResponse then pulls the body into memory within a byte limit. BeginRequest, WriteBody and
 * EndRequest are a second path for a POST whose body the caller writes. Each failure in these
 * paths goes through FailWith, which records an errno-style code and drops the transfer so later
 * reads get nothing.
 */
#include "net/http_win.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <optional>
#include <vector>

#include "base/decimal.h"
#include "base/strings.h"
#include "net/gzip_inflate.h"

namespace zv::net {
namespace {

constexpr size_t kInitialBodyBytes = 204800;
constexpr size_t kReadChunkBytes = 65536;

// A header's decimal value that must be the whole (trimmed) text.
std::optional<std::uint64_t> ParseU64(std::string_view text) {
    // The minimum of 0 refuses negative numbers, and wholeText refuses trailing text such as
    // "12abc".
    const auto number = base::ReadDecimal(base::Trim(text), {.wholeText = true, .min = 0});
    if (!number) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(number->value);
}

// The path as libcurl accepts it: blanks, control bytes and bytes above 0x7E (GB18030 text) as
// %XX escapes, which servers decode to the same bytes.
std::string EscapePath(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(path.size());
    for (const char c : path) {
        const auto b = static_cast<unsigned char>(c);
        if (b <= 0x20 || b >= 0x7F) {
            out.push_back('%');
            out.push_back(kHex[b >> 4]);
            out.push_back(kHex[b & 15]);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace

CHttpWin::CHttpWin() : proxyReader_(&ReadProxyFromEnvironment) {}

CHttpWin::~CHttpWin() = default;

void CHttpWin::FailWith(int error) {
    // A zero code becomes EIO, so a failure recorded here never reads as success.
    lastError_ = error != 0 ? error : EIO;
    CloseHandles();
}

std::string CHttpWin::ProxyForRequest() const {
    // Access type 0 reads the user's setting anew for each request; otherwise the recorded
    // proxyHost and proxyPort are used, or none at all when proxyHost is empty.
    if (accessType_ == 0) {
        const auto proxy = SelectProxy(proxyReader_ ? proxyReader_() : std::string(),
                                       base::EqualsIgnoreCase(url_.scheme, "https"));
        return proxy ? proxy->host + ":" + std::to_string(proxy->port) : std::string();
    }
    return proxyHost.empty() ? std::string() : proxyHost + ":" + std::to_string(proxyPort);
}

bool CHttpWin::Connect(std::string_view url) {
    CloseHandles();
    SetUrl(url);
    if (!url_.host.empty()) {
        return true;
    }
    lastError_ = EINVAL;
    // accessChangedByConnect_ allows this switch to the user's proxy only once, and accessType_
    // becomes 1, so the recursive Connect cannot retry again.
    if (accessType_ == 0 && !accessChangedByConnect_) {
        // The preconfigured way failed: try once more through the user's proxy setting.
        const auto proxy = SelectProxy(proxyReader_ ? proxyReader_() : std::string(),
                                       base::EqualsIgnoreCase(url_.scheme, "https"));
        if (proxy) {
            proxyHost = proxy->host;
            proxyPort = proxy->port;
            accessType_ = 1;
            accessChangedByConnect_ = true;
            return Connect(url);
        }
    }
    return false;
}

bool CHttpWin::StartTransfer(std::uint64_t contentLength) {
    CurlTransfer::Options options;
    options.url =
        url_.scheme + "://" + url_.host + ":" + std::to_string(url_.port) + EscapePath(url_.path);
    options.post = post;
    options.bodyLength = contentLength;
    options.http10 = http10;
    options.followRedirects = autoRedirect;
    options.agent = agent;
    options.proxy = ProxyForRequest();
    options.connectTimeout = connectTimeout;
    options.idleTimeout = readTimeout;
    options.maxHeadBytes = maxHeadBytes_;
    options.stop = stop_;
    // Only text items become request headers; memory and file parts go into the body instead.
    for (const auto& [name, item] : Items()) {
        if (item.kind == ItemKind::Text) {
            options.headers.push_back(name + ": " + item.value);
        }
    }
    // Response state is reset before each transfer so values from an earlier request never show
    // through a failed one.
    statusCode_ = 0;
    answeredEarly_ = false;
    responseHeaders_.Clear();
    rawHeaders_.clear();
    bytesWritten_ = 0;
    contentLength_ = contentLength;
    transfer_ = std::make_unique<CurlTransfer>();
    if (!transfer_->Start(std::move(options))) {
        FailWith(transfer_->LastError());
        return false;
    }
    // lastError_ is cleared only once the transfer has really started.
    lastError_ = 0;
    return true;
}

bool CHttpWin::TakeHead() {
    rawHeaders_ = transfer_->RawHead();
    statusCode_ = transfer_->Status();
    responseHeaders_.Parse(rawHeaders_, false);
    return true;
}

bool CHttpWin::BeginRequest(std::uint64_t contentLength) {
    post = true;
    // The manual path declares the length up front; EndRequest later checks that exactly this many
    // bytes were written.
    SetText("Content-Length", std::to_string(contentLength));
    BuildRequest();
    return StartTransfer(contentLength);
}

void CHttpWin::NoteEarlyAnswer() {
    if (transfer_ && transfer_->AnsweredEarly()) {
        answeredEarly_ = true;
        TakeHead();
    }
}

bool CHttpWin::WriteBody(std::span<const char> bytes) {
    if (!transfer_ || !transfer_->Write(bytes)) {
        // The early answer is taken before FailWith, because FailWith drops the transfer and its
        // response head with it.
        NoteEarlyAnswer();
        FailWith(transfer_ ? transfer_->LastError() : EBADF);
        return false;
    }
    bytesWritten_ += bytes.size();
    return true;
}

bool CHttpWin::EndRequest() {
    // A short or long body fails even when libcurl accepted every write, e.g. 90 bytes written for
    // a Content-Length of 100.
    if (!transfer_ || bytesWritten_ != contentLength_ || !transfer_->FinishBody()) {
        NoteEarlyAnswer();
        FailWith(transfer_ ? transfer_->LastError() : EBADF);
        return false;
    }
    return TakeHead();
}

bool CHttpWin::SendSegments() {
    std::vector<char> block(kFileBlockBytes);
    for (const BodySegment& segment : body_.segments) {
        if (!segment.IsFile()) {
            const std::string_view text = segment.text;
            // Memory text goes out in pieces of kMemoryPieceBytes; an empty segment writes
            // nothing.
            for (size_t at = 0; at < text.size(); at += kMemoryPieceBytes) {
                const std::string_view piece = text.substr(at, kMemoryPieceBytes);
                if (!WriteBody(piece)) {
                    return false;
                }
            }
            continue;
        }
        std::ifstream file(segment.localPath, std::ios::binary);
        // Exactly the size recorded when the part was added is sent, so the body matches the
        // Content-Length computed by BuildBody.
        std::uint64_t left = segment.fileSize;
        while (left > 0) {
            const size_t want = static_cast<size_t>(std::min<std::uint64_t>(left, block.size()));
            file.read(block.data(), static_cast<std::streamsize>(want));
            if (static_cast<size_t>(file.gcount()) != want) {
                FailWith(EIO);  // the file shrank or cannot be read: the length would be wrong
                return false;
            }
            if (!WriteBody(std::span<const char>(block.data(), want))) {
                return false;
            }
            left -= want;
        }
    }
    return true;
}

bool CHttpWin::SendRequest() {
    // BuildBody also fills body_, whose segments SendSegments streams after the transfer starts.
    const std::uint64_t length = BuildBody();
    if (post) {
        // A multipart body keeps whatever Content-Type the headers already hold; only a plain form
        // body is labelled as URL-encoded here.
        if (!body_.multipart) {
            SetText("Content-Type", "application/x-www-form-urlencoded");
        }
        SetText("Content-Length", std::to_string(length));
    } else {
        Remove("Content-Length");
    }
    BuildRequest();
    if (!StartTransfer(length)) {
        return false;
    }
    // Without a body the head can be taken as soon as the transfer starts.
    if (!post) {
        return TakeHead();
    }
    return SendSegments() && EndRequest();
}

size_t CHttpWin::ReadBlock(char* buffer, size_t n) {
    if (!transfer_) {
        return 0;
    }
    const size_t got = transfer_->Read(buffer, n);
    // A zero return means either the end of the body or a failure; only the failure case updates
    // lastError_.
    if (got == 0 && transfer_->LastError() != 0) {
        lastError_ = transfer_->LastError();
    }
    return got;
}

ReadEnd CHttpWin::LastReadEnd() const {
    return transfer_ ? transfer_->End() : ReadEnd::Error;
}

bool CHttpWin::ReadResponse(std::string& out) {
    out.clear();
    responseBody_.clear();
    // Bodies are read only for status 200 or 206; any other status returns false without recording
    // an error.
    if (!transfer_ || (statusCode_ != 200 && statusCode_ != 206)) {
        return false;
    }
    size_t reserve = kInitialBodyBytes;
    if (const HttpItem* length = responseHeaders_.FindNoCase("Content-Length")) {
        const auto declared = ParseU64(length->value);
        if (declared && *declared > maxBodyBytes_) {
            FailWith(EFBIG);
            return false;
        }
        if (declared) {
            // A valid declared length sizes the buffer exactly, e.g. Content-Length 1000 reserves
            // 1002 bytes; a missing or unparsable one reserves 200 KiB.
            reserve = static_cast<size_t>(*declared) + 2;
        }
    }
    std::string body;
    body.reserve(reserve);
    for (;;) {
        const size_t old = body.size();
        // The string grows by one chunk, the read fills it in place, and the resize trims it back
        // to the bytes actually received.
        body.resize(old + kReadChunkBytes);
        const size_t got = ReadBlock(body.data() + old, kReadChunkBytes);
        body.resize(old + got);
        if (got == 0) {
            break;
        }
        // The limit is checked after each chunk, so up to one chunk beyond maxBodyBytes_ may be
        // read before failing.
        if (body.size() > maxBodyBytes_) {
            FailWith(EFBIG);
            return false;
        }
    }
    if (LastReadEnd() != ReadEnd::Clean) {
        FailWith(lastError_ != 0 ? lastError_ : EIO);
        return false;
    }
    // Any Content-Encoding header, whatever its value, is treated as gzip, and the inflated size
    // is held to the same limit.
    if (responseHeaders_.FindNoCase("Content-Encoding") != nullptr) {
        auto inflated = GunzipBounded(body, maxBodyBytes_);
        if (!inflated) {
            FailWith(EFBIG);
            return false;
        }
        body = std::move(*inflated);
    }
    size_t skip = 0;
    // Every leading UTF-8 byte-order mark is stripped, not just the first; the size test keeps
    // compare within the body.
    while (body.size() - skip > 2 && body.compare(skip, 3, "\xEF\xBB\xBF") == 0) {
        skip += 3;
    }
    body.erase(0, skip);
    // A copy stays in responseBody_ for ResponseBody while the body itself moves into out.
    responseBody_ = body;
    out = std::move(body);
    return true;
}

void CHttpWin::CloseHandles() {
    transfer_.reset();
}

}  // namespace zv::net
