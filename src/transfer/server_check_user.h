#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "transfer/server_events.h"
#include "transfer/server_handle.h"
#include "transfer/transfer_list.h"
#include "transfer/y_ftrans_recv.h"

namespace zv::transfer {

/// The handler of the LAN protocol: takes every request with a CMD2 header, checks that it is
/// meant for the local user (ri), then answers a probe, hands a message to the page, or stores
/// an uploaded file in the sender's folder while keeping a transfer record.
class ServerCheckUser : public IServerHandle<YFTrans_Recv> {
public:
    /// Reports through events; files go to defaultFolder when the page names no folder; records
    /// of received files go to records; timing bounds how long the page is asked about a file.
    ServerCheckUser(std::shared_ptr<ServerEvents> events, std::string defaultFolder,
                    RecordStore records, ConsentTiming timing = {});

    /// Agrees to be attached.
    bool OnAttach(YServerListen<YFTrans_Recv>& server) override;
    /// True when the head has a CMD2 field.
    bool CanHandle(const char* head, size_t length, YFTrans_Recv& connection) override;
    /// Serves the request.
    void Handle(YFTrans_Recv& connection) override;

    /// The local user id as learned from the page (GB18030), empty until learned.
    std::string CachedUserId() const;

private:
    bool CheckReceiver(YFTrans_Recv& connection);
    std::optional<std::string> AskForFolder(YFTrans_Recv& connection, int64_t sender);
    void ReceiveMessage(YFTrans_Recv& connection);
    void ReceiveUpload(YFTrans_Recv& connection);

    std::shared_ptr<ServerEvents> events_;
    std::string defaultFolder_;
    RecordStore records_;
    ConsentTiming timing_;
    mutable std::mutex idMutex_;
    std::string userId_;
};

/// Writes the refusal reply, then ends the sending side and drains what the peer still sends
/// (bounded), so that the peer reads the refusal instead of a reset.
void Refuse(YFTrans_Recv& connection);

/// Result texts of a received file.
inline constexpr std::string_view kReceiveSuccess = "1\r\n{msgid:-1}";
inline constexpr std::string_view kReceiveFailed = "0\r\n接受失败";
inline constexpr std::string_view kReceiveEndFailed = "0\r\n接受失败.";
inline constexpr std::string_view kReceiveCancelled = "0\r\n您已取消";

}  // namespace zv::transfer
