#include "transfer/server_check_user.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>

#include "base/encoding.h"
#include "base/strings.h"
#include "platform/file_system.h"
#include "transfer/receive_to_file.h"
#include "transfer/received_file.h"
#include "transfer/transfer_list.h"
#include "transfer/wire_protocol.h"

namespace zv::transfer {
namespace {

// Ends a received record that is left before it finished (a broken or malformed upload), so
// the page never waits for it forever.
class UnfinishedRecordGuard {
public:
    UnfinishedRecordGuard() = default;
    UnfinishedRecordGuard(const UnfinishedRecordGuard&) = delete;
    UnfinishedRecordGuard& operator=(const UnfinishedRecordGuard&) = delete;
    ~UnfinishedRecordGuard() {
        if (record && !record->progress.finished.load()) {
            EndRecordWithError(*record, kReceiveEndFailed);
        }
    }
    std::shared_ptr<TransferRecord> record;
};

bool IsDelimiterLine(std::string_view line, std::string_view boundary) {
    return line.size() >= boundary.size() + 2 && line.substr(0, 2) == "--" &&
           line.substr(2, boundary.size()) == boundary;
}

}  // namespace

void Refuse(YFTrans_Recv& connection) {
    if (connection.WriteAll(kRefusalReply, kReplyWriteSeconds) == 0) {
        return;  // the peer reads nothing: no point in waiting for it
    }
    connection.ShutdownSending();
    connection.Drain(kRefusalDrainBytes, kRefusalDrainIdleMs, kRefusalDrainTotalMs);
}

ServerCheckUser::ServerCheckUser(std::shared_ptr<ServerEvents> events, std::string defaultFolder,
                                 RecordStore records, ConsentTiming timing)
    : events_(std::move(events)),
      defaultFolder_(std::move(defaultFolder)),
      records_(records),
      timing_(timing) {}

bool ServerCheckUser::OnAttach(YServerListen<YFTrans_Recv>&) {
    return true;
}

bool ServerCheckUser::CanHandle(const char*, size_t, YFTrans_Recv& connection) {
    return connection.Head().Has(kHeaderCommand);
}

std::string ServerCheckUser::CachedUserId() const {
    std::lock_guard lock(idMutex_);
    return userId_;
}

bool ServerCheckUser::CheckReceiver(YFTrans_Recv& connection) {
    std::string id = CachedUserId();
    if (id.empty()) {
        // Asked outside the lock: the page may take its time, and a second asker is harmless.
        if (auto answer = events_->Raise(kEventUserId, 0, {}, {}).TextValue()) {
            id = base::Utf8ToGb18030(*answer);
            std::lock_guard lock(idMutex_);
            userId_ = id;
        }
    }
    // A receiver that does not know its user yet accepts nothing.
    return !id.empty() && connection.Head().Value(kHeaderReceiver) == id;
}

void ServerCheckUser::Handle(YFTrans_Recv& connection) {
    if (!CheckReceiver(connection)) {
        Refuse(connection);
        return;
    }
    connection.PeerAddressText();
    const std::string command = connection.Head().Value(kHeaderCommand);
    if (command == kCommandProbe) {
        connection.WriteAll(kSuccessReply, kReplyWriteSeconds);
    } else if (command == kCommandMessage) {
        ReceiveMessage(connection);
    } else if (command == kCommandFile) {
        ReceiveUpload(connection);
    }
}

void ServerCheckUser::ReceiveMessage(YFTrans_Recv& connection) {
    const int64_t length = ParseHeaderNumber(connection.Head().Value(kHeaderContentLength));
    const size_t headBytes = connection.Buffer().size();
    if (length < 0 || static_cast<uint64_t>(length) > kMaxMessageBytes ||
        connection.ReadBody(static_cast<size_t>(length), true) == 0) {
        Refuse(connection);
        return;
    }
    const std::string text =
        base::Gb18030ToUtf8(connection.Buffer().substr(headBytes, static_cast<size_t>(length)));
    // A sender that names itself (si) is passed on by the low 32 bits of its id, as for files;
    // an older sender sends no si and the integer stays 0.
    const int64_t sender = ParseHeaderNumber(connection.Head().Value(kHeaderSender));
    events_->Raise(kEventMessage, static_cast<int32_t>(sender), connection.PeerAddressText(), text);
    connection.WriteAll(kSuccessReply, kReplyWriteSeconds);
}

// Asks the page for the folder of the sender's file (event 93) and keeps asking while the page
// says the user is being asked; nothing when the file is refused (see EventAnswer).
std::optional<std::string> ServerCheckUser::AskForFolder(YFTrans_Recv& connection, int64_t sender) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timing_.deadlineMs);
    bool asking = false;
    for (;;) {
        const EventAnswer answer =
            events_->Raise(kEventSenderFolder, static_cast<int32_t>(sender), {}, {});
        switch (answer.kind) {
            case EventAnswer::Kind::kText:
                return answer.text;
            case EventAnswer::Kind::kRefuse:
                return std::nullopt;
            case EventAnswer::Kind::kNone:
                // Once the user is being asked, silence is no consent (the page went away).
                return asking ? std::nullopt : std::optional<std::string>(std::string());
            case EventAnswer::Kind::kAskAgain:
                break;
        }
        asking = true;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            return std::nullopt;
        }
        const auto pause =
            std::min(std::chrono::milliseconds(timing_.askAgainMs),
                     std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now));
        if (connection.WaitBroken(static_cast<int>(pause.count()))) {
            return std::nullopt;  // the server is stopping or the sender is gone
        }
    }
}

void ServerCheckUser::ReceiveUpload(YFTrans_Recv& connection) {
    const net::CHttpDataHeader& head = connection.Head();
    const int64_t sender = ParseHeaderNumber(head.Value(kHeaderSender));
    const int64_t messageId = ParseHeaderNumber(head.Value(kHeaderMessageId));
    const int64_t fileLength = ParseHeaderNumber(head.Value(kHeaderFileLength));
    const int64_t contentLength = ParseHeaderNumber(head.Value(kHeaderContentLength));
    const std::optional<std::string> asked = AskForFolder(connection, sender);
    if (!asked) {
        Refuse(connection);  // nothing of the body has been read and nothing is written
        return;
    }
    std::string folder = *asked;
    if (folder.empty()) {
        folder = defaultFolder_;  // never the working folder of the program
    }
    const std::string boundary = head.Boundary();
    if (boundary.empty() || folder.empty()) {
        return;
    }
    std::string line;
    int64_t consumed = static_cast<int64_t>(connection.ReadLine(line, kBodyLineSeconds));
    if (consumed == 0 || line.size() < boundary.size() + 2 ||
        line.compare(2, boundary.size(), boundary) != 0) {
        return;
    }
    UnfinishedRecordGuard guard;
    size_t plainBytes = 0;
    while (consumed < contentLength) {
        std::string lines[3];
        for (std::string& l : lines) {
            const size_t n = connection.ReadLine(l, kBodyLineSeconds);
            if (n == 0) {
                return;
            }
            consumed += static_cast<int64_t>(n);
        }
        const auto part = MatchFilePartHeader(lines[0] + lines[1] + lines[2]);
        if (!part) {
            // A plain part: its lines run up to the next delimiter line. They have no further
            // effect, but their size is bounded.
            bool atDelimiter =
                IsDelimiterLine(lines[1], boundary) || IsDelimiterLine(lines[2], boundary);
            plainBytes += lines[0].size() + lines[1].size() + lines[2].size();
            while (!atDelimiter) {
                const size_t n = connection.ReadLine(line, kBodyLineSeconds);
                if (n == 0 || plainBytes > kMaxPlainPartBytes) {
                    return;
                }
                consumed += static_cast<int64_t>(n);
                plainBytes += n;
                atDelimiter = IsDelimiterLine(line, boundary);
            }
            continue;
        }
        const size_t emptyLine = connection.ReadLine(line, kBodyLineSeconds);
        if (emptyLine != 2) {
            return;
        }
        consumed += 2;
        const int64_t partLength = ParseHeaderNumber(part->length);
        const std::string relative = SafeRelativeName(base::Gb18030ToUtf8(part->fileName));
        if (partLength < 0 || relative.empty()) {
            return;
        }
        // The file is written to a new file of its own, put in place under a free name only
        // once it is whole; the record carries the name it is meant to get from the start.
        ReceivedFile file(folder, relative);
        const int openError = errno;

        const uint32_t id = records_.list.Create();
        std::shared_ptr<TransferRecord> record = records_.list.Find(id);
        guard.record = record;
        record->type.store(kRecordReceived);
        record->fileSize.store(static_cast<uint64_t>(std::max<int64_t>(fileLength, 0)));
        const std::string target =
            file.ok() ? file.path() : base::WithTrailingSlash(folder) + relative;
        const std::string fingerprint = Fingerprint(ReadFileData(target));
        const std::string hostName =
            "{msgid:" + std::to_string(messageId) + ",si:" + std::to_string(sender) + "}";
        auto setTarget = [&](const std::string& path) {
            record->EditTexts([&](RecordTexts& t) {
                t.filePath = CutText(path, kPathChars);
                t.savePath = CutText(path, kPathChars);
            });
        };
        setTarget(target);
        record->EditTexts([&](RecordTexts& t) {
            t.address = CutText(connection.PeerAddressText(), kAddressChars);
            t.hostName = CutText(hostName, kHostNameChars);
            t.fingerprint = fingerprint;
        });
        if (record->progress.cancelled.load()) {
            EndRecordWithError(*record, kReceiveCancelled);
        }
        records_.queue.Announce(id);

        if (!file.ok()) {
            EndRecordWithError(*record, kReceiveFailed, openError);
            return;
        }
        if (partLength == 0) {
            AddProgress(*record, 0);
        } else {
            const ReceiveResult result =
                ReceiveToFile(connection, file, static_cast<uint64_t>(partLength), *record);
            if (result != ReceiveResult::kComplete) {
                EndRecordWithError(
                    *record,
                    result == ReceiveResult::kCancelled ? kReceiveCancelled : kReceiveFailed,
                    errno);
                return;
            }
        }
        consumed += partLength;

        const std::string closing = ClosingDelimiter(boundary);
        if (contentLength - consumed == static_cast<int64_t>(closing.size())) {
            std::string tail(closing.size(), '\0');
            const size_t got = connection.ReadExact(tail.data(), tail.size(), kBodyLineSeconds);
            consumed += static_cast<int64_t>(got);
            // A file that arrived shorter than its announced length is never a success.
            if (got == closing.size() && tail == closing &&
                record->progress.completed.load() == record->fileSize.load() && file.Commit()) {
                setTarget(file.path());
                record->EditTexts([](RecordTexts& t) { t.resultText = kReceiveSuccess; });
                record->errorState.store(kErrorNone);
                record->progress.finished.store(true);
            } else {
                EndRecordWithError(*record, kReceiveEndFailed);
            }
            break;
        }
    }
    const bool complete =
        consumed == contentLength && (!guard.record || guard.record->errorState.load() == 0);
    if (complete) {
        connection.WriteAll(kSuccessReply, kReplyWriteSeconds);
    } else {
        Refuse(connection);
    }
}

}  // namespace zv::transfer
