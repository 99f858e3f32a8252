#include "transfer/receive_to_file.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "transfer/wire_protocol.h"

namespace zv::transfer {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

ReceiveResult ReceiveToFile(YSocket<char>& socket, const std::string& path, uint64_t length,
                            TransferRecord& record) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        return ReceiveResult::kFailed;
    }
    std::vector<char> slice(static_cast<size_t>(std::min<uint64_t>(length, kReceiveSliceBytes)));
    uint64_t received = 0;
    while (received < length) {
        const auto want = static_cast<size_t>(std::min<uint64_t>(length - received, slice.size()));
        const size_t got = socket.ReadExact(slice.data(), want, kFileSliceSeconds);
        if (got == 0) {
            break;
        }
        if (std::fwrite(slice.data(), 1, got, file.get()) != got) {
            return ReceiveResult::kFailed;
        }
        if (record.progress.cancelled.load()) {
            return ReceiveResult::kCancelled;
        }
        AddProgress(record, got);
        received += got;
    }
    if (std::fclose(file.release()) != 0) {
        return ReceiveResult::kFailed;
    }
    return received == length ? ReceiveResult::kComplete : ReceiveResult::kFailed;
}

}  // namespace zv::transfer
