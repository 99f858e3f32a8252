#include "host/pending_pipe_texts.h"

#include "base/encoding.h"
#include "host/pipe_script.h"

namespace zv::host {

void PendingPipeTexts::Append(PendingPipeText record) {
    std::lock_guard lock(mutex_);
    records_.push_back(std::move(record));
}

std::optional<PendingPipeText> PendingPipeTexts::TakeNext() {
    std::lock_guard lock(mutex_);
    for (PendingPipeText& record : records_) {
        if (record.handled == 0 && record.text) {
            PendingPipeText taken = record;
            record.handled = 1;
            record.text.reset();
            return taken;
        }
    }
    return std::nullopt;
}

std::vector<PendingPipeText> PendingPipeTexts::Records() const {
    std::lock_guard lock(mutex_);
    return records_;
}

void HandPendingTexts(PendingPipeTexts& texts, const PipeTextSink& sink) {
    // Each record is taken (and marked) before the page runs, so a nested 6630 while the page
    // works never hands the same text twice.
    while (std::optional<PendingPipeText> record = texts.TakeNext()) {
        // The text ends at its first NUL, as the zero-filled buffer it arrives in does.
        const std::string& bytes = *record->text;
        const std::string utf8 = base::Gb18030ToUtf8(bytes.substr(0, bytes.find('\0')));
        const SendFileStatement statement = BuildSendFileStatement(record->command, utf8);
        if (statement.bringToFront && sink.bringToFront) {
            sink.bringToFront();
        }
        if (sink.runScript) {
            sink.runScript(statement.script);
        }
    }
}

}  // namespace zv::host
