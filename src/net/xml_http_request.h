#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "net/http_win.h"

namespace zv::net {

/// The logic of the page's HTTP request object: open, headers, synchronous or asynchronous
/// send on the HTTP client, ready states with a change callback, the response, abort, and the
/// "ZV_FILES" header that turns a form body into a multipart upload of local files. Texts in
/// and out are UTF-8; the wire carries GB18030.
class XmlHttpRequest {
public:
    /// Called at every ready-state change that fires (1, 2, 4); asynchronous requests call it
    /// on their worker thread, so the owner routes it to the page's thread.
    using Callback = std::function<void()>;
    /// Prepares the client of each request (tests and the host set limits or a proxy reader).
    using ClientSetup = std::function<void(CHttpWin&)>;

    XmlHttpRequest();
    ~XmlHttpRequest();
    XmlHttpRequest(const XmlHttpRequest&) = delete;
    XmlHttpRequest& operator=(const XmlHttpRequest&) = delete;

    /// Stores the ready-state change callback (empty = none).
    void SetOnReadyStateChange(Callback callback);
    /// Starts a new request: a 3-letter method is GET, a 4-letter one POST, other lengths keep
    /// the previous verb; async counts when given (default true); clears the request headers;
    /// ready state 1 and the callback fires.
    void Open(std::string_view method, std::string_view url, std::optional<bool> async);
    /// Adds or replaces a request header.
    void SetRequestHeader(std::string_view name, std::string_view value);
    /// Sends the request with an optional body text; asynchronous requests return at once.
    void Send(std::optional<std::string_view> body);
    /// Marks the current request aborted unless it is done (ready state 4) and lets go of it.
    void Abort();

    /// The ready state, 0 to 4.
    int ReadyState() const;
    /// The HTTP status code of the last response (0 when none came).
    int Status() const;
    /// The body of the last request, decoded from UTF-8 when valid, else from GB18030; nullopt when
    /// the last request did not succeed.
    std::optional<std::string> ResponseText() const;
    /// The raw response head of the last request.
    std::string GetAllResponseHeaders() const;

    /// Installs a routine that prepares the client of every request.
    void SetClientSetup(ClientSetup setup) { clientSetup_ = std::move(setup); }

private:
    struct Record;
    struct Shared;
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };

    static void Run(const std::shared_ptr<Shared>& shared, const std::shared_ptr<Record>& record,
                    std::unique_ptr<CHttpWin> http);
    void ReapWorkers(bool all);

    std::shared_ptr<Shared> shared_;
    ClientSetup clientSetup_;
    std::vector<std::pair<std::string, std::string>> headers_;  // in the order set
    std::string verb_ = "GET";
    std::vector<Worker> workers_;
};

}  // namespace zv::net
