/*
 * Handles local IPv4 addresses as four-int octet arrays and as dotted text. ListLocalAddresses
 * builds address-and-mask entries from adapter records, FormatAddressList writes them as a
 * ';'-separated list, and FindAddressInNetworks reads such a list back, keeping the first address
 * that IsInLocalNetwork places in one of the entries. ParseDottedAddress turns text into a
 * host-order number for those checks and for CompareAddresses.
 */
#include "net/host_address.h"

#include <strings.h>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace zv::net {
namespace {

// Reads "%d.%d.%d.%d" like the adapter texts are read; false when fewer than four numbers.
bool ReadOctets(const std::string& text, std::array<int, 4>& octets) {
    return std::sscanf(text.c_str(), "%d.%d.%d.%d", &octets[0], &octets[1], &octets[2],
                       &octets[3]) == 4;
}

bool StartsWithVmware(const std::string& description) {
    // The first six characters are compared without regard to case.
    return description.size() >= 6 && strncasecmp(description.c_str(), "VMware", 6) == 0;
}

}  // namespace

std::vector<AddressEntry> ListLocalAddresses(const std::vector<platform::AdapterRecord>& adapters) {
    std::vector<AddressEntry> entries;
    for (const auto& adapter : adapters) {
        if (StartsWithVmware(adapter.description)) {
            continue;
        }
        for (const auto& [addressText, maskText] : adapter.addresses) {
            AddressEntry entry;
            if (!ReadOctets(addressText, entry.address) || !ReadOctets(maskText, entry.mask)) {
                continue;
            }
            // Entries with first octet 0, or whose mask ends in 255, are left out of the list.
            if (entry.address[0] == 0 || entry.mask[3] == 255) {
                continue;
            }
            entries.push_back(entry);
        }
    }
    return entries;
}

std::string FormatAddressList(const std::vector<AddressEntry>& entries, bool withMasks) {
    std::string text;
    char item[64];
    for (const auto& e : entries) {
        // Only entries with first octet 1 to 239 are written; each ends in ';', with "-mask"
        // appended when withMasks is set.
        if (e.address[0] < 1 || e.address[0] > 239) {
            continue;
        }
        if (withMasks) {
            std::snprintf(item, sizeof item, "%d.%d.%d.%d-%d.%d.%d.%d;", e.address[0], e.address[1],
                          e.address[2], e.address[3], e.mask[0], e.mask[1], e.mask[2], e.mask[3]);
        } else {
            std::snprintf(item, sizeof item, "%d.%d.%d.%d;", e.address[0], e.address[1],
                          e.address[2], e.address[3]);
        }
        text += item;
    }
    return text;
}

std::optional<uint32_t> ParseDottedAddress(std::string_view text) {
    // strtoul needs a terminated text; an embedded NUL ends the text early and then fails.
    const std::string copy(text);
    if (copy.size() != text.size() || copy.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    uint32_t result = 0;
    int shift = 24;
    const char* at = copy.c_str();
    for (;;) {
        // The standard conversion also takes leading blanks and a sign; only digits start a number.
        if (!std::isdigit(static_cast<unsigned char>(*at))) {
            return std::nullopt;
        }
        char* end = nullptr;
        const unsigned long value = std::strtoul(at, &end, 0);
        if (end == at) {
            return std::nullopt;
        }
        if (*end == '.') {
            if (value >= 256) {
                return std::nullopt;
            }
            result |= static_cast<uint32_t>(value) << shift;
            if (shift > 0) {
                shift -= 8;
            }
            at = end + 1;
            continue;
        }
        if (*end != '\0') {
            return std::nullopt;
        }
        // The final number is ORed in unshifted, so a short form such as "10.5" gives (10<<24)|5.
        return result | static_cast<uint32_t>(value);
    }
}

bool IsInLocalNetwork(std::string_view text, const std::vector<AddressEntry>& entries) {
    const auto parsed = ParseDottedAddress(text);
    if (!parsed) {
        return false;
    }
    const int octets[4] = {static_cast<int>(*parsed >> 24), static_cast<int>((*parsed >> 16) & 255),
                           static_cast<int>((*parsed >> 8) & 255), static_cast<int>(*parsed & 255)};
    for (const auto& entry : entries) {
        bool same = true;
        for (int i = 0; i < 4; ++i) {
            same = same && (octets[i] & entry.mask[i]) == (entry.address[i] & entry.mask[i]);
        }
        if (same) {
            return true;
        }
    }
    return false;
}

int CompareAddresses(std::string_view first, std::string_view second) {
    const auto a = ParseDottedAddress(first);
    const auto b = ParseDottedAddress(second);
    if (!a || !b) {
        return -1;
    }
    // The result is -1 when either text fails to parse, 2 when the first is lower, 1 when it is
    // higher, and 0 when they are equal.
    return *a < *b ? 2 : *a > *b ? 1 : 0;
}

std::optional<std::string> FindAddressInNetworks(std::string_view list,
                                                 const std::vector<AddressEntry>& entries) {
    size_t start = 0;
    // Only items ended by ';' are examined, the form FormatAddressList writes.
    for (size_t end; (end = list.find(';', start)) != std::string_view::npos; start = end + 1) {
        const std::string_view item = list.substr(start, end - start);
        // An item of six characters or fewer is too short to hold a dotted address and is skipped.
        if (item.size() <= 6) {
            continue;
        }
        // With no '-' the whole item is taken as the address.
        const std::string_view address = item.substr(0, item.find('-'));
        if (IsInLocalNetwork(address, entries)) {
            return std::string(address);
        }
    }
    return std::nullopt;
}

int NormalAddressState(const std::vector<AddressEntry>& entries) {
    if (entries.empty()) {
        return 0;
    }
    const AddressEntry& first = entries.front();
    const bool linkLocal = first.address[0] == 169 && first.address[1] == 254 &&
                           first.mask[0] == 255 && first.mask[1] == 255 && first.mask[2] == 0 &&
                           first.mask[3] == 0;
    return linkLocal || first.address[0] == 0 ? -1 : 1;
}

}  // namespace zv::net
