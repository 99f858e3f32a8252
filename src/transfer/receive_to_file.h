#pragma once

#include <cstdint>
#include <string>

#include "transfer/received_file.h"
#include "transfer/transfer_record.h"
#include "transfer/y_socket.h"

namespace zv::transfer {

/// How receiving a file part ended.
enum class ReceiveResult {
    kComplete,   ///< exactly the announced bytes arrived and were written
    kFailed,     ///< short, unwritable, or the connection broke
    kCancelled,  ///< the record's cancel flag was set
};

/// Receives exactly length bytes from the socket into file, in slices of kReceiveSliceBytes
/// (each must start within kFileSliceSeconds and may not pause for more than a second inside),
/// adding each slice to the record's progress. The file is not put in place here.
ReceiveResult ReceiveToFile(YSocket<char>& socket, ReceivedFile& file, uint64_t length,
                            TransferRecord& record);

}  // namespace zv::transfer
