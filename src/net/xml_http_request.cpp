/*
 * Implements the page's HTTP request object on top of the CHttpWin client. Open builds a fresh
 * Record with the verb, URL and async flag and stores it in the Shared block. Send turns the
 * stored headers and body into a client, then calls Run either on the caller's thread or on a
 * worker thread. Shared holds everything the page reads and workers publish under one mutex.
 * SetState moves the ready state and fires the callback outside the lock, while Abort and the
 * destructor mark the current Record aborted, which stops the client and makes Run drop its
 * results. ReapWorkers joins finished workers and, when asked, detaches stuck ones.
 */
#include "net/xml_http_request.h"

#include <chrono>

#include "base/encoding.h"
#include "base/strings.h"
#include "net/content_type.h"
#include "net/http_data_sub.h"

namespace zv::net {
namespace {

// The header Send keeps off the wire; its value lists the files to upload as name=path pairs
// separated by "|".
constexpr std::string_view kFilesHeader = "ZV_FILES";
// One total budget for ReapWorkers(true): the deadline is computed once, so every unfinished
// worker shares it.
constexpr std::chrono::seconds kJoinDeadline{5};

// A form value for the wire: decoded, then GB18030 when it is UTF-8 text.
std::string WireValue(std::string_view raw) {
    std::string decoded = DecodeFormText(raw);
    // Decoded text that validates as UTF-8 is re-encoded to GB18030; any other decoded bytes go
    // out unchanged.
    return base::IsValidUtf8(decoded) ? base::Utf8ToGb18030(decoded) : decoded;
}

std::string ToUtf8(const std::string& bytes) {
    // Bytes that already validate as UTF-8 pass through; all others are taken as GB18030 and
    // converted.
    return base::IsValidUtf8(bytes) ? bytes : base::Gb18030ToUtf8(bytes);
}

}  // namespace

// One request as opened: what to send, and whether the page has let go of it.
struct XmlHttpRequest::Record {
    std::string verb;
    std::string url;  // UTF-8
    bool async = true;
    // Atomic because workers read it without the lock; Run also hands it to the client as its stop
    // flag.
    std::atomic<bool> aborted{false};
};

// What the page reads and what workers publish, under one lock.
struct XmlHttpRequest::Shared {
    mutable std::mutex mutex;
    int readyState = 0;
    int status = 0;
    bool succeeded = false;
    std::string body;
    std::string rawHeaders;
    Callback callback;
    // The request currently opened; Abort resets it, while a running worker keeps its own Record
    // alive through its shared_ptr copy.
    std::shared_ptr<Record> record;

    // Sets the state (unless the record was let go of) and fires the callback when asked.
    void SetState(const Record* from, int state, bool fire) {
        // The callback is copied under the lock and called after release, so a callback that calls
        // ReadyState or another locked method does not block on this non-recursive mutex.
        Callback copy;
        {
            std::lock_guard lock(mutex);
            // A null `from` (Open's call) always sets the state; a worker whose Record was aborted
            // changes nothing and fires nothing.
            if (from != nullptr && from->aborted.load()) {
                return;
            }
            readyState = state;
            if (fire) {
                copy = callback;
            }
        }
        if (copy) {
            copy();
        }
    }
};

XmlHttpRequest::XmlHttpRequest() : shared_(std::make_shared<Shared>()) {}

XmlHttpRequest::~XmlHttpRequest() {
    {
        std::lock_guard lock(shared_->mutex);
        // Cleared under the lock, so any SetState that takes its copy after this point finds no
        // callback.
        shared_->callback = nullptr;
        if (shared_->record) {
            shared_->record->aborted = true;
        }
    }
    // Waits for the workers and detaches any still running; a detached worker keeps Shared and its
    // Record through its own shared_ptr copies.
    ReapWorkers(true);
}

void XmlHttpRequest::ReapWorkers(bool all) {
    const auto deadline = std::chrono::steady_clock::now() + kJoinDeadline;
    for (auto it = workers_.begin(); it != workers_.end();) {
        if (all) {
            // Example: with two running workers, if the first takes 4.9 s of the 5 s, the second
            // gets only the remaining 0.1 s.
            while (!it->finished->load() && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        if (it->finished->load()) {
            // finished is stored only after Run returns, so this join does not wait on request
            // work.
            it->thread.join();
            it = workers_.erase(it);
        } else if (all) {
            // Still inside a call that does not return; it owns what it touches (shared state).
            it->thread.detach();
            it = workers_.erase(it);
        } else {
            // With `all` false, unfinished workers stay in the list for a later reap.
            ++it;
        }
    }
}

void XmlHttpRequest::SetOnReadyStateChange(Callback callback) {
    std::lock_guard lock(shared_->mutex);
    shared_->callback = std::move(callback);
}

void XmlHttpRequest::Open(std::string_view method, std::string_view url,
                          std::optional<bool> async) {
    // Only the length of the method is examined; any other length keeps verb_ from an earlier
    // Open, which starts as "GET".
    if (method.size() == 3) {
        verb_ = "GET";
    } else if (method.size() == 4) {
        verb_ = "POST";
    }
    // Each Open gets its own Record, so the aborted flag of an earlier send is never reused.
    auto record = std::make_shared<Record>();
    record->verb = verb_;
    record->url = std::string(url);
    record->async = async.value_or(true);
    headers_.clear();
    {
        std::lock_guard lock(shared_->mutex);
        shared_->record = record;
    }
    // The null record makes the change unconditional: state 1 is always set and the callback
    // fires.
    shared_->SetState(nullptr, 1, true);
}

void XmlHttpRequest::SetRequestHeader(std::string_view name, std::string_view value) {
    for (auto& [key, old] : headers_) {
        if (key == name) {
            old = std::string(value);
            return;
        }
    }
    headers_.emplace_back(std::string(name), std::string(value));
}

void XmlHttpRequest::Send(std::optional<std::string_view> body) {
    std::shared_ptr<Record> record;
    {
        std::lock_guard lock(shared_->mutex);
        // Copied under the lock; after an Abort the pointer is null and Send does nothing until
        // the next Open.
        record = shared_->record;
    }
    if (!record) {
        return;  // nothing opened
    }
    auto http = std::make_unique<CHttpWin>();
    if (clientSetup_) {
        clientSetup_(*http);
    }
    std::string files;
    for (const auto& [name, value] : headers_) {
        if (name == kFilesHeader) {
            files = value;
        } else {
            http->SetText(base::Utf8ToGb18030(name), base::Utf8ToGb18030(value));
        }
    }
    const std::string_view text = body.value_or(std::string_view());
    if (!files.empty()) {
        CHttpDataSub& form = http->Form();
        // Example: body "a=1&&b" gives field a with "1" and field b with an empty value; the empty
        // piece between the two "&" is skipped.
        for (const std::string_view piece : base::Split(text, '&')) {
            if (piece.empty()) {
                continue;
            }
            const size_t eq = piece.find('=');
            const std::string_view name = piece.substr(0, eq);
            const std::string_view value =
                eq == std::string_view::npos ? std::string_view() : piece.substr(eq + 1);
            form.SetText(base::Utf8ToGb18030(name), WireValue(value));
        }
        // Example: "doc=x.txt|bad|=y|z=" keeps only doc; entries without "=", with an empty name
        // or with an empty path are skipped.
        for (const std::string_view pair : base::Split(DecodeFormText(files), '|')) {
            const size_t eq = pair.find('=');
            if (eq == std::string_view::npos || eq == 0 || eq + 1 == pair.size()) {
                continue;
            }
            const std::string path(pair.substr(eq + 1));
            form.AddFile(base::Utf8ToGb18030(pair.substr(0, eq)), path, base::Utf8ToGb18030(path),
                         ContentTypeForPath(path));
        }
    } else if (!text.empty()) {
        // Without files the whole body is sent as GB18030; an empty body sets none.
        http->SetBody(base::Utf8ToGb18030(text));
    }
    if (!record->async) {
        // Synchronous: Run and every callback it fires happen on the caller's thread before Send
        // returns.
        Run(shared_, record, std::move(http));
        return;
    }
    // Finished workers are joined before a new one is added, so the list does not keep growing.
    ReapWorkers(false);
    auto finished = std::make_shared<std::atomic<bool>>(false);
    // The lambda holds shared_ptr copies and owns the client, so the thread can outlive this
    // object.
    std::thread thread([shared = shared_, record, finished, client = std::move(http)]() mutable {
        Run(shared, record, std::move(client));
        finished->store(true);
    });
    workers_.push_back(Worker{std::move(thread), std::move(finished)});
}

void XmlHttpRequest::Run(const std::shared_ptr<Shared>& shared,
                         const std::shared_ptr<Record>& record, std::unique_ptr<CHttpWin> http) {
    shared->SetState(record.get(), 2, true);
    http->SetStopFlag(&record->aborted);
    http->post = record->verb == "POST";
    std::string body;
    bool ok = http->Request(base::Utf8ToGb18030(record->url));
    // The response is not read when the request was aborted while connecting.
    if (ok && !record->aborted.load()) {
        ok = http->ReadResponse(body);
    }
    {
        std::lock_guard lock(shared->mutex);
        // Checked under the same lock Abort takes, so no result is published once Abort has let go
        // of this record.
        if (record->aborted.load()) {
            return;  // the page let go of this request: nothing more happens
        }
        shared->status = http->StatusCode();
        shared->succeeded = ok;
        // On failure the body is emptied, and succeeded false makes ResponseText return nullopt.
        shared->body = ok ? std::move(body) : std::string();
        shared->rawHeaders = http->RawResponseHeaders();
        // State 3 is set directly, so it never fires the callback; only 1, 2 and 4 do.
        shared->readyState = 3;
    }
    http->CloseHandles();
    // SetState checks aborted again: an Abort landing after the publish suppresses state 4 and its
    // callback.
    shared->SetState(record.get(), 4, true);
}

void XmlHttpRequest::Abort() {
    std::lock_guard lock(shared_->mutex);
    // A finished request, or one that was never opened, is left as it is.
    if (shared_->readyState == 4 || !shared_->record) {
        return;
    }
    // Flagging first makes a running client stop; dropping the pointer makes later Sends return
    // until Open runs again.
    shared_->record->aborted = true;
    shared_->record.reset();
}

int XmlHttpRequest::ReadyState() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->readyState;
}

int XmlHttpRequest::Status() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->status;
}

std::optional<std::string> XmlHttpRequest::ResponseText() const {
    std::lock_guard lock(shared_->mutex);
    if (!shared_->succeeded) {
        return std::nullopt;
    }
    // The body stays in wire bytes and is converted on each read.
    return ToUtf8(shared_->body);
}

std::string XmlHttpRequest::GetAllResponseHeaders() const {
    std::lock_guard lock(shared_->mutex);
    return ToUtf8(shared_->rawHeaders);
}

}  // namespace zv::net
