/*
 * Sends one HTTP request built from caller-supplied header lines, optional form data and a URL.
 * All text is converted from UTF-8 to GB18030 before it goes to CHttpWin, and the response body is
 * converted back to UTF-8. A failed request gives nullopt, while a failed response read gives an
 * empty string instead.
 */
#include "transfer/command_request.h"

#include "base/encoding.h"
#include "net/http_win.h"

namespace zv::transfer {

std::optional<std::string> RunCommandRequest(const std::string& url, const std::string& headerLines,
                                             const std::optional<std::string>& formData) {
    net::CHttpWin http;
    std::string lines = base::Utf8ToGb18030(headerLines);
    if (!lines.empty() && lines.back() != '\n' && lines.back() != '\r') {
        lines += "\r\n";  // the last header line need not end in CR LF
    }
    http.Parse(lines, true);
    http.SetStartLine({});
    if (formData) {
        http.Form().Parse(base::Utf8ToGb18030(*formData), true);
    }
    if (!http.Request(base::Utf8ToGb18030(url))) {
        return std::nullopt;
    }
    std::string body;
    if (!http.ReadResponse(body)) {
        body.clear();
    }
    http.CloseHandles();
    return base::Gb18030ToUtf8(body);
}

}  // namespace zv::transfer
