#include "transfer/upload_sender.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "base/encoding.h"
#include "net/http_body.h"
#include "net/http_win.h"
#include "platform/file_system.h"
#include "transfer/wire_protocol.h"

namespace zv::transfer {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A failure text raised inside the file part; the worker turns it into the record's result.
struct SendFailure {
    std::string_view text;
    int systemError = 0;
};

File OpenForReading(const std::string& path) {
    if (!platform::IsRegularFile(path)) {
        return nullptr;  // a folder or a device is not sent
    }
    return File(std::fopen(path.c_str(), "rb"));
}

uint64_t OpenedSize(const std::string& path) {
    File file = OpenForReading(path);
    return file ? platform::GetFileSize(path) : 0;
}

void Fail(TransferRecord& record, std::string_view text, int systemError) {
    record.EditTexts([&](RecordTexts& t) { t.resultText = text; });
    record.errorState.store(systemError == ETIMEDOUT ? kErrorTimedOut : kErrorFailed);
}

// Writes body bytes; a failed write raises text, or the refusal when the receiver answered
// before it had the whole body (it refused the file: wrong user, unknown sender, the user said
// no).
void Write(net::CHttpWin& http, std::span<const char> bytes, std::string_view text) {
    if (!http.WriteBody(bytes)) {
        if (http.AnsweredEarly()) {
            throw SendFailure{kSendRefused, 0};
        }
        throw SendFailure{text, http.LastError()};
    }
}

// Writes the file part: its header, the file in blocks with progress, and the part's tail.
void SendFilePart(net::CHttpWin& http, const SendJob& job, const std::string& partHeader,
                  uint64_t size, const std::string& tail) {
    TransferRecord& record = *job.record;
    Write(http, partHeader, kSendHeadFailed);
    if (record.jobStop.load()) {
        return;
    }
    File file = OpenForReading(job.path);
    if (!file) {
        Fail(record, kSendOpenFailed, 0);
        return;
    }
    std::vector<char> block(net::kFileBlockBytes);
    uint64_t left = size;
    while (left > 0) {
        const auto want = static_cast<size_t>(std::min<uint64_t>(left, block.size()));
        if (std::fread(block.data(), 1, want, file.get()) != want) {
            throw SendFailure{kSendDataFailed, 0};  // the file shrank: the length would be wrong
        }
        Write(http, std::span<const char>(block.data(), want), kSendDataFailed);
        AddProgress(record, want);
        left -= want;
        if (record.jobStop.load()) {
            return;
        }
    }
    file.reset();
    Write(http, tail, kSendEndFailed);
    if (!http.EndRequest()) {
        if (http.AnsweredEarly()) {
            Fail(record, kSendRefused, 0);
        } else {
            Fail(record, kSendNetworkFailed, http.LastError());
        }
        return;
    }
    // The peer answers "1" when it took the whole file in; an empty body is its refusal.
    std::string reply;
    if (!http.ReadResponse(reply) || reply != "1") {
        Fail(record, kSendRefused, 0);
        return;
    }
    if (size == 0) {
        AddProgress(record, 0);
    }
}

void Upload(const SendJob& job) {
    TransferRecord& record = *job.record;
    record.progress.speed.store(1);
    if (record.progress.startTime.load() == 0) {
        record.progress.startTime.store(NowSeconds());
    }
    net::CHttpWin http;
    http.SetStopFlag(&record.jobStop);
    http.streamFiles = true;  // the file is never held in memory
    http.SetText(kHeaderCommand, kCommandFile);
    net::CHttpDataSub& form = http.Form();
    form.Parse(base::Utf8ToGb18030(job.formData), false);
    std::string messageId;
    for (std::string_view name : {kHeaderSender, kHeaderReceiver, kHeaderMessageId}) {
        if (const net::HttpItem* item = form.Find(name)) {
            if (name == kHeaderMessageId) {
                messageId = item->value;
            }
            http.SetText(name, item->value);
            form.Remove(name);
        }
    }
    const uint64_t size = OpenedSize(job.path);
    http.SetText(kHeaderFileLength, std::to_string(size));
    net::HttpItem file;
    file.name = kFileField;
    file.value = base::Utf8ToGb18030(job.path);  // the sender's full path is the name on the wire
    file.localPath = job.path;
    file.length = size;
    file.kind = net::ItemKind::File;
    form.SetItem(file);

    http.SetUrl(base::Utf8ToGb18030(job.url));
    const uint64_t length = http.BuildBody();
    const net::HttpBody& body = http.Body();
    const std::string partHeader = net::PartHeader(file, form.Boundary());
    // The composed body is: plain fields and the part header, the file, then CR LF and the
    // closing delimiter.
    if (body.segments.size() != 3 || !body.segments[1].IsFile() ||
        !body.segments[0].text.ends_with(partHeader)) {
        Fail(record, kSendHeadFailed, 0);
        return;
    }
    const std::string& head = body.segments[0].text;
    const std::string_view fields(head.data(), head.size() - partHeader.size());
    const std::string& tail = body.segments[2].text;

    if (!http.Connect(base::Utf8ToGb18030(job.url)) || !http.BeginRequest(length)) {
        Fail(record, kSendNetworkFailed, http.LastError());
        return;
    }
    for (size_t at = 0; at < fields.size(); at += net::kMemoryPieceBytes) {
        Write(http, fields.substr(at, net::kMemoryPieceBytes), kSendHeadFailed);
    }
    SendFilePart(http, job, partHeader, size, tail);
    if (record.errorState.load() == kErrorNone && !record.jobStop.load()) {
        const std::string text = "1\r\n{msgid:" + base::Gb18030ToUtf8(messageId) + "}";
        record.EditTexts([&](RecordTexts& t) { t.resultText = CutText(text, kResultChars); });
    }
}

}  // namespace

std::shared_ptr<TransferRecord> CreateSendRecord(const std::string& path) {
    auto record = std::make_shared<TransferRecord>();
    const FileData data = ReadFileData(path);
    record->type.store(kRecordSend);
    record->fileSize.store(data.size);
    record->hasJob.store(true);
    const std::string fingerprint = Fingerprint(data);
    record->EditTexts([&](RecordTexts& t) {
        t.filePath = CutText(path, kPathChars);
        t.address = "PostFile";
        t.fileData = data;
        t.fingerprint = fingerprint;
    });
    return record;
}

void RunUpload(const SendJob& job) {
    TransferRecord& record = *job.record;
    try {
        Upload(job);
    } catch (const SendFailure& failure) {
        Fail(record, failure.text, failure.systemError);
    } catch (const std::exception&) {
        Fail(record, kSendNetworkFailed, 0);
    }
    if (record.jobStop.load()) {
        Fail(record, kSendCancelled, 0);
    } else {
        record.progress.endTime.store(NowSeconds());
    }
    record.progress.finished.store(true);
}

}  // namespace zv::transfer
