// Address texts from the page: dotted parsing, comparison, address lists and network lookups,
// adapter address texts, and the JSON escaping of client-info values.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "net/host_address.h"
#include "net/json_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const size_t split = text.find('\n');
    const std::string_view first = text.substr(0, split);
    const std::string_view second = split == std::string_view::npos ? "" : text.substr(split + 1);

    (void)zv::net::ParseDottedAddress(text);
    (void)zv::net::CompareAddresses(first, second);

    zv::platform::AdapterRecord adapter{
        std::string(first), {{std::string(first), std::string(second)}}, {}};
    const auto entries = zv::net::ListLocalAddresses({adapter});
    (void)zv::net::FormatAddressList(entries, true);
    (void)zv::net::FindAddressInNetworks(text, entries);
    (void)zv::net::FindAddressInNetworks(text, {{{192, 168, 1, 20}, {255, 255, 255, 0}}});
    (void)zv::net::NormalAddressState(entries);
    (void)zv::net::JsonEscape(text);
    return 0;
}
