// The page bridge's decoder on arbitrary bytes: a frame head, a frame body and a type
// description. A body is refused or decodes to a message that encodes to exactly that body
// again, so no field is read from bytes that were never written and none is left out.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "bridge/protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zv::bridge;
    const std::span<const std::uint8_t> bytes(data, size);
    if (size >= kFrameHeadSize) {
        (void)DecodeFrameHead(bytes.first<kFrameHeadSize>());
    }
    if (const auto message = DecodeBody(bytes)) {
        const std::string again = EncodeFrame(*message);
        if (std::string_view(again).substr(kFrameHeadSize) !=
            std::string_view(reinterpret_cast<const char*>(data), size)) {
            std::abort();  // accepted, but the message is not what the bytes said
        }
    }
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto members = DecodeTypeInfo(text);
    if (DecodeTypeInfo(EncodeTypeInfo(members)) != members) {
        std::abort();  // a description does not read back what it wrote
    }
    return 0;
}
