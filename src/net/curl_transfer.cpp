/*
 * Runs one HTTP exchange on a libcurl multi handle that the caller's thread drives. Each public
 * call stages or takes data, then Drive loops over curl_multi_perform and polling until its
 * condition holds, the transfer ends, the stop flag is set or nothing moves for the idle time-out.
 * The header, write and read callbacks fill the state Drive watches: the head, the receive buffer,
 * the staged body and two pause flags. The calls go Start, then Write and FinishBody for a POST,
 * then Read until it returns 0.
 */
#include "net/curl_transfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "base/strings.h"

namespace zv::net {
namespace {

// Write only pushes once this many unsent bytes are staged; smaller writes just accumulate.
constexpr size_t kStageBytes = 1024 * 1024;        // body bytes gathered before a push
// OnWrite pauses receiving while this many received bytes are unread, so a slow reader keeps
// memory bounded.
constexpr size_t kReceiveHighWater = 1024 * 1024;  // received bytes held before pausing
constexpr long kCurlBufferBytes = 256 * 1024;
// The longest wait of one poll, which bounds how late the stop flag and the idle time-out are
// noticed.
constexpr int kPollMs = 100;
constexpr long kMaxRedirects = 10;

// curl_global_init is not thread-safe and must come before any handle, so it runs once per process
// from the constructor.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Prefers the socket's OS error where there is one. A refused connect with no OS error gives
// ECONNREFUSED, a failed name look-up gives EHOSTUNREACH, and any unlisted code gives EIO.
int ErrnoFor(CURLcode code, long osErrno) {
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            return ETIMEDOUT;
        case CURLE_COULDNT_CONNECT:
            return osErrno != 0 ? static_cast<int>(osErrno) : ECONNREFUSED;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return EHOSTUNREACH;
        case CURLE_RECV_ERROR:
            return osErrno != 0 ? static_cast<int>(osErrno) : ECONNRESET;
        case CURLE_SEND_ERROR:
            return osErrno != 0 ? static_cast<int>(osErrno) : EPIPE;
        case CURLE_PARTIAL_FILE:
            return ECONNRESET;
        default:
            return EIO;
    }
}

}  // namespace

struct CurlTransfer::Handles {
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    bool added = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    Handles() : multi(curl_multi_init()), easy(curl_easy_init()) {}
    // The easy handle leaves the multi handle before either one is cleaned up. Freeing a null
    // header list is allowed.
    ~Handles() {
        if (added) {
            curl_multi_remove_handle(multi, easy);
        }
        if (easy != nullptr) {
            curl_easy_cleanup(easy);
        }
        if (multi != nullptr) {
            curl_multi_cleanup(multi);
        }
        curl_slist_free_all(headers);
    }
};

CurlTransfer::CurlTransfer() {
    GlobalInit();
}

CurlTransfer::~CurlTransfer() = default;

bool CurlTransfer::Start(Options options) {
    options_ = std::move(options);
    handles_ = std::make_unique<Handles>();
    Handles& h = *handles_;
    if (h.multi == nullptr || h.easy == nullptr) {
        Fail(ENOMEM, "cannot create a transfer");
        return false;
    }
    CURL* e = h.easy;
    curl_easy_setopt(e, CURLOPT_URL, options_.url.c_str());
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, h.errorBuffer);
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION,
                     options_.http10 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1);
    // Redirects are followed only for a GET. OnHeader uses the same rule to tell a followed
    // redirect from the final answer.
    if (options_.followRedirects && !options_.post) {
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects);
    }
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 0L);  // certificate errors are ignored
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 0L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(options_.connectTimeout.count()));
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, kCurlBufferBytes);
    curl_easy_setopt(e, CURLOPT_PROXY, options_.proxy.c_str());  // "" = no proxy at all
    curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &CurlTransfer::OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &CurlTransfer::OnWrite);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
    if (!options_.agent.empty()) {
        curl_easy_setopt(e, CURLOPT_USERAGENT, options_.agent.c_str());
    }
    bool hasAccept = false;
    for (const std::string& line : options_.headers) {
        hasAccept = hasAccept || base::EqualsIgnoreCase(line.substr(0, 7), "Accept:");
        h.headers = curl_slist_append(h.headers, line.c_str());
    }
    // An empty "Accept:" line removes libcurl's default Accept header. The "Expect:" line below
    // removes the 100-continue wait, so the body goes out right after the head.
    if (!hasAccept) {
        h.headers = curl_slist_append(h.headers, "Accept:");  // only what the caller set
    }
    h.headers = curl_slist_append(h.headers, "Expect:");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, h.headers);
    if (options_.post) {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(options_.bodyLength));
        curl_easy_setopt(e, CURLOPT_READFUNCTION, &CurlTransfer::OnRead);
        curl_easy_setopt(e, CURLOPT_READDATA, this);
        curl_easy_setopt(e, CURLOPT_UPLOAD_BUFFERSIZE, kCurlBufferBytes);
    }
    if (curl_multi_add_handle(h.multi, e) != CURLM_OK) {
        Fail(ENOMEM, "cannot start the transfer");
        return false;
    }
    h.added = true;
    // OnRead sets sendPaused_ when it finds nothing staged. A POST without a body, and a GET, wait
    // for the response head instead.
    if (options_.post && options_.bodyLength > 0) {
        // Connected and the head sent once the body is asked for.
        return Drive([this] { return sendPaused_ || headDone_; });
    }
    return Drive([this] { return headDone_; });
}

bool CurlTransfer::Write(std::span<const char> bytes) {
    if (!handles_ || finished_) {
        return false;
    }
    if (AnsweredEarly()) {
        Fail(ECONNABORTED, "the peer answered before the body was sent");
        return false;
    }
    txBuffer_.insert(txBuffer_.end(), bytes.begin(), bytes.end());
    // With sixteen 64 KiB writes, the first fifteen only stage. The sixteenth reaches 1 MiB and
    // drives until all of it has been handed over.
    if (txBuffer_.size() - txPos_ < kStageBytes) {
        return true;
    }
    Unpause();
    // Received data is taken in while sending, so an early answer ends the wait at once.
    if (!Drive([this] { return txPos_ == txBuffer_.size() || AnsweredEarly(); })) {
        return false;
    }
    // Drive also returns true when the head arrived early, so that case is told apart here.
    if (AnsweredEarly()) {
        Fail(ECONNABORTED, "the peer answered before the body was sent");
        return false;
    }
    return true;
}

bool CurlTransfer::FinishBody() {
    if (!handles_) {
        return false;
    }
    // All bytes written must add up to the announced length. With bodyLength 1000, 600 sent and
    // 300 staged, 900 fails. A GET passes with 0 and 0.
    if (bytesSent_ + (txBuffer_.size() - txPos_) != options_.bodyLength) {
        Fail(EINVAL, "the body does not match its Content-Length");
        return false;
    }
    Unpause();
    // Unpausing lets OnRead hand over the last staged bytes, and Drive then waits for the final
    // response head.
    if (!Drive([this] { return headDone_; })) {
        return false;
    }
    if (AnsweredEarly()) {
        Fail(ECONNABORTED, "the peer answered before the body was sent");
        return false;
    }
    return true;
}

size_t CurlTransfer::Read(char* buffer, size_t n) {
    if (!handles_ || n == 0) {
        return 0;
    }
    // With nothing buffered, OnWrite may have paused receiving, so receiving is resumed before
    // driving for more data.
    if (Available() == 0) {
        Unpause();
        // Drive returns false once the transfer has ended with nothing left. A return of 0 then
        // means end of body or failure, which End tells apart.
        if (!Drive([this] { return Available() > 0; })) {
            return 0;
        }
    }
    const size_t count = std::min(n, Available());
    std::memcpy(buffer, rxBuffer_.data() + rxPos_, count);
    rxPos_ += count;
    if (rxPos_ == rxBuffer_.size()) {
        rxBuffer_.clear();
        rxPos_ = 0;
    }
    return count;
}

ReadEnd CurlTransfer::End() const {
    if (!finished_) {
        return ReadEnd::None;
    }
    // A finished transfer is clean only when libcurl reported success and no Fail call recorded an
    // error. A partial file maps to Cut.
    if (result_ == CURLE_OK && lastError_ == 0) {
        return ReadEnd::Clean;
    }
    return result_ == CURLE_PARTIAL_FILE ? ReadEnd::Cut : ReadEnd::Error;
}

void CurlTransfer::Fail(int error, std::string text) {
    finished_ = true;
    // A libcurl result that is already recorded is kept. Otherwise the aborted code marks the
    // failure, so End reports Error.
    if (result_ == CURLE_OK) {
        result_ = CURLE_ABORTED_BY_CALLBACK;
    }
    lastError_ = error;
    errorText_ = std::move(text);
}

void CurlTransfer::Unpause() {
    if (!sendPaused_ && !recvPaused_) {
        return;
    }
    // The flags are cleared before curl_easy_pause because that call may run the callbacks at
    // once, and they can pause again and set the flags anew.
    sendPaused_ = false;
    recvPaused_ = false;
    curl_easy_pause(handles_->easy, CURLPAUSE_CONT);  // may deliver held data at once
}

template <typename Ready>
bool CurlTransfer::Drive(Ready ready) {
    Handles& h = *handles_;
    auto lastMove = std::chrono::steady_clock::now();
    std::uint64_t lastProgress = progress_;
    for (;;) {
        if (ready()) {
            return true;
        }
        if (finished_) {
            return false;
        }
        int running = 0;
        const CURLMcode mc = curl_multi_perform(h.multi, &running);
        if (mc != CURLM_OK) {
            Fail(EIO, curl_multi_strerror(mc));
            return false;
        }
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(h.multi, &queued)) {
            if (msg->msg != CURLMSG_DONE) {
                continue;
            }
            finished_ = true;
            result_ = msg->data.result;
            if (result_ != CURLE_OK) {
                long osErrno = 0;
                curl_easy_getinfo(h.easy, CURLINFO_OS_ERRNO, &osErrno);
                // OnHeader returns 0 for an oversized head, which makes libcurl fail the transfer.
                // That case reports EMSGSIZE rather than the mapped code.
                lastError_ = headTooLarge_ ? EMSGSIZE : ErrnoFor(msg->data.result, osErrno);
                errorText_ =
                    h.errorBuffer[0] != '\0' ? h.errorBuffer : curl_easy_strerror(msg->data.result);
            }
        }
        // The condition is checked again before the finished flag, so a head or data that arrived
        // in the perform that ended the transfer still counts as ready.
        if (ready()) {
            return true;
        }
        if (finished_) {
            return false;
        }
        if (options_.stop != nullptr && options_.stop->load()) {
            Fail(ECANCELED, "stopped");
            return false;
        }
        const auto now = std::chrono::steady_clock::now();
        // Any byte moved in either direction restarts the idle clock. With the 30000 ms default, a
        // transfer that moves nothing for over 30 s fails with ETIMEDOUT.
        if (progress_ != lastProgress) {
            lastProgress = progress_;
            lastMove = now;
        } else if (now - lastMove > options_.idleTimeout) {
            Fail(ETIMEDOUT, "time-out");
            return false;
        }
        curl_multi_poll(h.multi, nullptr, 0, kPollMs, nullptr);
    }
}

size_t CurlTransfer::OnHeader(char* data, size_t size, size_t count, void* self) {
    auto& t = *static_cast<CurlTransfer*>(self);
    const size_t n = size * count;
    const std::string_view line(data, n);
    // A status line starts a new head, so an interim 1xx or a followed redirect is discarded and
    // the size limit below counts per response.
    if (line.substr(0, 5) == "HTTP/") {
        t.rawHead_.clear();  // a new response (after an interim or a followed one)
        t.headDone_ = false;
        t.hasLocation_ = false;
        const size_t blank = line.find(' ');
        t.status_ = blank == std::string_view::npos ? 0 : base::ParseDecimal(line.substr(blank));
    }
    if (t.rawHead_.size() + n > t.options_.maxHeadBytes) {
        t.headTooLarge_ = true;
        return 0;  // ends the transfer with an error
    }
    t.rawHead_.append(line);
    t.progress_ += n;
    if (base::EqualsIgnoreCase(line.substr(0, 9), "Location:")) {
        t.hasLocation_ = true;
    }
    // A blank line ends a head. With a status below 200 it is an interim answer, and headDone_
    // stays false until the next head. A GET with followRedirects that gets a 302 carrying
    // Location keeps waiting.
    if ((line == "\r\n" || line == "\n") && t.status_ >= 200) {
        // A redirect that libcurl follows is not the answer; the next head comes.
        const bool followed = t.options_.followRedirects && !t.options_.post && t.hasLocation_ &&
                              (t.status_ == 301 || t.status_ == 302 || t.status_ == 303 ||
                               t.status_ == 307 || t.status_ == 308);
        t.headDone_ = !followed;
    }
    return n;
}

size_t CurlTransfer::OnWrite(char* data, size_t size, size_t count, void* self) {
    auto& t = *static_cast<CurlTransfer*>(self);
    const size_t n = size * count;
    if (t.Available() >= kReceiveHighWater) {
        t.recvPaused_ = true;
        return CURL_WRITEFUNC_PAUSE;  // libcurl keeps the data until the pause ends
    }
    // Once half the limit has been read, the read prefix is erased so the buffer does not keep
    // growing at its front.
    if (t.rxPos_ >= kReceiveHighWater / 2) {
        t.rxBuffer_.erase(t.rxBuffer_.begin(),
                          t.rxBuffer_.begin() + static_cast<std::ptrdiff_t>(t.rxPos_));
        t.rxPos_ = 0;
    }
    t.rxBuffer_.insert(t.rxBuffer_.end(), data, data + n);
    t.progress_ += n;
    return n;
}

size_t CurlTransfer::OnRead(char* data, size_t size, size_t count, void* self) {
    auto& t = *static_cast<CurlTransfer*>(self);
    const size_t pending = t.txBuffer_.size() - t.txPos_;
    // An empty stage pauses sending. This is the sendPaused_ that Start waits on and that Unpause
    // clears once more body is staged or the body is finished.
    if (pending == 0) {
        t.sendPaused_ = true;
        return CURL_READFUNC_PAUSE;
    }
    const size_t n = std::min(size * count, pending);
    std::memcpy(data, t.txBuffer_.data() + t.txPos_, n);
    t.txPos_ += n;
    t.bytesSent_ += n;
    t.progress_ += n;
    if (t.txPos_ == t.txBuffer_.size()) {
        t.txBuffer_.clear();
        t.txPos_ = 0;
    }
    return n;
}

}  // namespace zv::net
