/*
 * Implements the transport-independent half of an HTTP request: it parses the URL, composes the
 * body and the request text, and retries a failed send with the other access type. BuildBody must
 * run before BuildRequest. BuildBody may append the form to the path as a query, switch the
 * request to POST and produce the body_ that BuildRequest reads. Connecting, sending and reading
 * are virtual and come from a derived class.
 */
#include "net/http_connect.h"

#include <ctime>
#include <thread>

#include "net/cookie_store.h"

namespace zv::net {

CHttpConnect::CHttpConnect()
    : sleeper([](std::chrono::milliseconds ms) { std::this_thread::sleep_for(ms); }) {}

CHttpConnect::~CHttpConnect() = default;

void CHttpConnect::SetUrl(std::string_view url) {
    url_ = ParseHttpUrl(url);
}

bool CHttpConnect::Request(std::string_view url) {
    // The flag is reset here, so only a switch made during this call's Connect stops the retry.
    accessChangedByConnect_ = false;
    if (!Connect(url)) {
        return false;
    }
    if (SendRequest()) {
        return true;
    }
    if (accessChangedByConnect_) {
        return false;
    }
    // Toggles 0 (preconfigured) and 1 (direct); only one retry is made.
    accessType_ = accessType_ == 0 ? 1 : 0;
    return Connect(url) && SendRequest();
}

void CHttpConnect::SetRange(std::uint64_t from, std::uint64_t to) {
    std::string range = "bytes=" + std::to_string(from) + "-";
    // (100, 0) gives "bytes=100-" and (100, 199) gives "bytes=100-199"; a `to` not above `from`
    // leaves the range open.
    if (to > from) {
        range += std::to_string(to);
    }
    SetText("Range", range);
}

std::uint64_t CHttpConnect::BuildBody() {
    body_ = HttpBody{};
    form_.SetLargeBody(false);
    // Multipart is used only when there is no ready body and the form holds a non-text item; a
    // ready body always takes the plain text path.
    if (!readyBody_ && form_.HasParts()) {
        const unsigned seed =
            boundarySeed != 0 ? boundarySeed : static_cast<unsigned>(std::time(nullptr));
        const std::string boundary = DrawBoundary(form_, seed);
        form_.SetBoundary(boundary);
        SetText("Content-Type", "multipart/form-data; boundary=" + boundary);
        post = true;
        // streamFiles forces large-body mode; otherwise only more than 20971520 content bytes do.
        const bool large = streamFiles || PartBytes(form_) > kLargeBodyBytes;
        form_.SetLargeBody(large);
        body_ = ComposeMultipart(form_, boundary, large);
        return body_.length;
    }
    body_.urlEncoded = readyBody_ ? *readyBody_ : form_.Write();
    if (!post) {
        // A GET carries the form as its query.
        if (!body_.urlEncoded.empty()) {
            std::string& path = url_.path;
            // "/a" with "x=1" gives "/a?x=1", and "/a?b=2" gives "/a?b=2&x=1"; a path already
            // ending in '&' or '?' gets no separator.
            if (path.find('?') == std::string::npos) {
                path += "?";
            } else if (path.back() != '&' && path.back() != '?') {
                path += "&";
            }
            path += body_.urlEncoded;
        }
        // A GET has no body, so its length is 0 even though the form went into the path.
        return 0;
    }
    body_.length = body_.urlEncoded.size();
    if (!body_.urlEncoded.empty()) {
        body_.segments.push_back(BodySegment{body_.urlEncoded, {}, 0});
    }
    return body_.length;
}

std::string CHttpConnect::CookieText() const {
    // A per-request cookieFile overrides the process-wide cookie store path.
    const std::string file = cookieFile ? *cookieFile : CookieStorePath();
    const std::string cookie =
        CookieForUrl(file, url_, static_cast<std::int64_t>(std::time(nullptr)));
    return RewriteOdMarker(cookie, TickCount());
}

void CHttpConnect::BuildRequest() {
    // Port 80 is left out; any other port is appended, as in "h:8080".
    SetText("Host", url_.port == 80 ? url_.host : url_.host + ":" + std::to_string(url_.port));
    const std::string cookie = CookieText();
    if (!cookie.empty()) {
        SetText("Cookie", cookie);
    }
    requestText_ = std::string(post ? "POST " : "GET ") + url_.path +
                   (http10 ? " HTTP/1.0\r\n" : " HTTP/1.1\r\n") + Write() + "\r\n";
    // A multipart body is not part of this text; its segments in Body() carry it separately.
    if (post && !body_.multipart) {
        requestText_ += body_.urlEncoded;
    }
}

}  // namespace zv::net
