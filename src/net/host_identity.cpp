/*
 * Builds the host identity record from host facts. Names are cut to fit their GB18030 fields. The
 * machine identifier comes from the first disk whose serial starts with an ASCII letter or digit,
 * or from an adapter's hardware address when the disk number is below 2 or equals kNoDisk.
 * ComputeDiskIdentifier turns a serial and model into a number plus an offset, IdentifyHost picks
 * the source and formats "M_<number>", and GuidText joins machineId and secondId. IdentifyHost
 * returns at once when both names are already set.
 */
#include "net/host_identity.h"

#include <cstdio>

#include "base/encoding.h"

namespace zv::net {
namespace {

// These field sizes include the terminating NUL, which is why they are used below with "- 1" as
// byte limits.
constexpr size_t kNameField = 30;
constexpr size_t kMachineIdField = 17;
constexpr size_t kSecondIdField = 20;
// This is the offset for a model matched by none of the texts below; IdentifyHost treats a number
// exactly equal to it as no usable disk.
constexpr int64_t kNoDisk = 600000000;

bool IsAsciiAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Letters count 10 to 35 but are still accumulated in base 10, so they carry into the next place:
// "A1" gives 10*10+1 = 101. Any other character counts 0.
int CharacterValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'Z') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 10;
    }
    return 0;
}

int64_t ModelOffset(std::string_view model) {
    // The first match wins in this order, so a model holding both "IBM-" and "WDC " gets the IBM
    // offset.
    if (model.find("IBM-") != std::string_view::npos) {
        return 300000000;
    }
    if (model.find("MAXTOR") != std::string_view::npos ||
        model.find("Maxtor") != std::string_view::npos) {
        return 400000000;
    }
    if (model.find("WDC ") != std::string_view::npos) {
        return 500000000;
    }
    return kNoDisk;
}

// "%02X" of the bytes in the order 3, 1, 4, 6, 2, 5 (1-based).
std::string ShuffledHardwareAddress(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < 6) {
        return {};
    }
    char text[13];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X%02X%02X", bytes[2], bytes[0], bytes[3],
                  bytes[5], bytes[1], bytes[4]);
    return text;
}

}  // namespace

DiskIdentifier ComputeDiskIdentifier(std::string_view serial, std::string_view model) {
    DiskIdentifier result;
    if (serial.starts_with("WD-W")) {
        // The check is for four characters, but five are dropped: the prefix and the character
        // after it.
        serial.remove_prefix(5);
    }
    // Unsigned arithmetic wraps like the 64-bit accumulator does for very long serials.
    uint64_t number = 0;
    for (const char c : serial) {
        if (c == '-') {
            continue;
        }
        number = number * 10 + static_cast<uint64_t>(CharacterValue(c));
        // secondId keeps at most 19 ASCII letters and digits, which is the field size minus its
        // NUL.
        if (IsAsciiAlnum(c) && result.secondId.size() < kSecondIdField - 1) {
            result.secondId += c;
        }
    }
    // Only the last eight decimal places survive the modulo before the offset is added. For
    // example, serial "12-3" skips '-' and gives 123, and model "WDC X" then gives 123 + 500000000
    // = 500000123.
    result.number = static_cast<int64_t>(number) % 100000000 + ModelOffset(model);
    return result;
}

std::string FitCodePageField(std::string_view utf8, size_t maxBytes) {
    std::string_view fitted = utf8;
    // Starts with every character and drops one from the end at a time until the GB18030 form
    // fits, stopping at zero characters with an empty text. For example, two Chinese characters
    // (two bytes each) with maxBytes 3 take 4 bytes, which is too many; one character takes 2 and
    // fits.
    for (size_t chars = base::Utf8Length(utf8);; --chars) {
        fitted = base::Utf8Prefix(utf8, chars);
        if (base::Utf8ToGb18030(fitted).size() <= maxBytes || chars == 0) {
            break;
        }
    }
    return std::string(fitted);
}

void IdentifyHost(CXmlHostList& record, const HostFacts& facts) {
    if (!record.hostName.empty() && !record.loginName.empty()) {
        return;
    }
    record.versionMajor = 2;
    record.versionMinor = 0;
    record.hostName = FitCodePageField(facts.hostName, kNameField - 1);
    record.loginName = FitCodePageField(facts.loginName, kNameField - 1);

    std::string_view serial;
    std::string_view model;
    // If no disk qualifies, serial and model stay empty, the number becomes 0 + kNoDisk, and the
    // adapter path below is taken.
    for (const auto& disk : facts.disks) {
        if (!disk.serial.empty() && IsAsciiAlnum(disk.serial.front())) {
            serial = disk.serial;
            model = disk.model;
            break;
        }
    }
    const DiskIdentifier disk = ComputeDiskIdentifier(serial, model);
    record.secondId = disk.secondId;

    std::string machineId;
    char text[32];
    if (disk.number < 2 || disk.number == kNoDisk) {
        uint32_t adapterNumber = 0;
        for (const auto& adapter : facts.adapters) {
            const auto& b = adapter.hardwareAddress;
            if (b.size() >= 6) {
                // This takes the last four bytes, high to low: 00 11 22 33 44 55 gives 0x22334455,
                // so the machineId is "M_573785173". The first adapter with a nonzero value wins.
                adapterNumber = (uint32_t{b[2]} << 24) | (uint32_t{b[3]} << 16) |
                                (uint32_t{b[4]} << 8) | uint32_t{b[5]};
                if (adapterNumber != 0) {
                    break;
                }
            }
        }
        // secondId always comes from the front adapter, even when adapterNumber came from a later
        // one, and it replaces the disk-derived secondId.
        record.secondId = facts.adapters.empty()
                              ? ""
                              : ShuffledHardwareAddress(facts.adapters.front().hardwareAddress);
        if (adapterNumber != 0) {
            std::snprintf(text, sizeof text, "M_%u", adapterNumber);
            machineId = text;
            // An adapter number of exactly 1 turns "M_1" into "X_1".
            if (adapterNumber == 1) {
                machineId[0] = 'X';
            }
        }
        // No NetBIOS on this platform: its enumeration finds no adapter, so without an adapter
        // number the machine identifier stays empty.
    } else {
        std::snprintf(text, sizeof text, "M_%lld", static_cast<long long>(disk.number));
        machineId = text;
    }
    record.machineId = FitCodePageField(machineId, kMachineIdField - 1);
}

std::string GuidText(const CXmlHostList& record) {
    if (record.secondId.empty()) {
        // For example, machineId "M_123" with secondId "AB" gives "M_123__AB".
        return record.machineId;
    }
    return record.machineId + "__" + record.secondId;
}

}  // namespace zv::net
