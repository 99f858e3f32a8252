/*
 * Copies an announced number of bytes from the socket into the received file, slice by slice.
 * Progress is counted and cancellation checked after each write; putting the file in place is left
 * to the caller.
 */
#include "transfer/receive_to_file.h"

#include <algorithm>
#include <vector>

#include "transfer/wire_protocol.h"

namespace zv::transfer {

ReceiveResult ReceiveToFile(YSocket<char>& socket, ReceivedFile& file, uint64_t length,
                            TransferRecord& record) {
    // The buffer is capped at the whole length, so a small part allocates only its size.
    std::vector<char> slice(static_cast<size_t>(std::min<uint64_t>(length, kReceiveSliceBytes)));
    uint64_t received = 0;
    while (received < length) {
        const auto want = static_cast<size_t>(std::min<uint64_t>(length - received, slice.size()));
        const size_t got = socket.ReadExact(slice.data(), want, kFileSliceSeconds);
        // A timeout or peer close ends the loop, and the final length check reports kFailed.
        if (got == 0) {
            break;
        }
        if (!file.Write(slice.data(), got)) {
            return ReceiveResult::kFailed;
        }
        if (record.progress.cancelled.load()) {
            return ReceiveResult::kCancelled;
        }
        AddProgress(record, got);
        received += got;
    }
    return received == length ? ReceiveResult::kComplete : ReceiveResult::kFailed;
}

}  // namespace zv::transfer
