/*
 * Reads one message per client: a head, then a body of the announced length. Window commands go
 * out as events and texts go into the shared PendingPipeTexts; the constructor binds that list and
 * the events into the PipeServer's per-client callback.
 */
#include "host/send_pipe_server.h"

#include <array>

#include "pipe/pipe_header.h"

namespace zv::host {
namespace {

constexpr uint32_t kShowWindow = 1;
constexpr uint32_t kHideWindow = 2;

void Report(const std::function<void()>& event) {
    if (event) {
        event();
    }
}

}  // namespace

void ServeSendPipeClient(pipe::YPipe& client, PendingPipeTexts& texts,
                         const SendPipeEvents& events) {
    std::array<char, pipe::PipeHeader::kSize> head{};
    const size_t got = client.Read(head.data(), head.size(), true);
    const std::optional<pipe::PipeHeader> header =
        pipe::PipeHeader::Decode(std::string_view(head.data(), got));
    // Decode sees only the bytes actually read; a failed decode or an oversized length ends the
    // connection here, before any body is allocated.
    if (!header || header->length > kMaxPipeBody) {
        return;
    }
    std::string body;
    if (header->length > 0) {
        body.assign(header->length, '\0');
        // The body shrinks to what Read returned, so a client that closes early leaves a shorter
        // text.
        body.resize(client.Read(body.data(), body.size(), true));
    }
    if (header->control != 0 || header->length == 0) {
        // A window command; a body, if any, is dropped.
        if (header->command == kShowWindow) {
            Report(events.bringToFront);
        } else if (header->command == kHideWindow) {
            Report(events.hide);
        }
        return;
    }
    texts.Append(
        PendingPipeText{header->command, 0, header->length, std::move(body), header->control});
    Report(events.textsArrived);
}

// The callback owns a share of the list, so the list stays alive for as long as the server thread
// can append to it.
SendPipeServer::SendPipeServer(std::string pipeName, std::shared_ptr<PendingPipeTexts> texts,
                               SendPipeEvents events)
    : server_(std::move(pipeName),
              [texts = std::move(texts), events = std::move(events)](pipe::YPipe& client) {
                  ServeSendPipeClient(client, *texts, events);
              }) {}

}  // namespace zv::host
