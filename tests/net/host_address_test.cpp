// Address enumeration, list formats, parsing and network membership.
#include "net/host_address.h"

#include <gtest/gtest.h>

namespace zv::net {
namespace {

// The third field is left empty; other tests put hardware address bytes there.
platform::AdapterRecord Adapter(std::string description,
                                std::vector<std::pair<std::string, std::string>> addresses) {
    return {std::move(description), std::move(addresses), {}};
}

TEST(HostAddressTest, ListingSkipsVmwareZeroAndHostMasks) {
    const auto entries = ListLocalAddresses({
        Adapter("vmWARE Virtual Ethernet", {{"192.168.56.1", "255.255.255.0"}}),
        Adapter("eth0 e1000", {{"0.0.0.0", "0.0.0.0"},
                               {"10.1.2.3", "255.255.255.255"},
                               {"192.168.1.20", "255.255.255.0"},
                               {"240.0.0.1", "255.0.0.0"}}),
        Adapter("wlan0 iwlwifi", {{"172.16.0.5", "255.255.0.0"}}),
    });
    ASSERT_EQ(entries.size(), 3u);
    // Entries are joined with ';' and end with one. The second form appends the mask after '-'.
    EXPECT_EQ(FormatAddressList(entries, false), "192.168.1.20;172.16.0.5;");
    EXPECT_EQ(FormatAddressList(entries, true),
              "192.168.1.20-255.255.255.0;172.16.0.5-255.255.0.0;");
    EXPECT_EQ(FormatAddressList({}, true), "");
    // 240.0.0.1 is not written into the list, yet it counts for membership.
    EXPECT_TRUE(IsInLocalNetwork("240.9.9.9", entries));
}

TEST(HostAddressTest, ParsesDottedAddresses) {
    struct Case {
        const char* text;
        std::optional<uint32_t> value;
    };
    // Parts may be hex (0x0A) or octal (012), both 10. A missing fourth part counts as 0. A last
    // part of 256 adds into the third byte (0x0A000100), while a middle part of 300 is rejected.
    // Spaces, empty parts and trailing text all fail.
    const Case cases[] = {
        {"10.0.0.1", 0x0A000001},    {"0x0A.012.0.1", 0x0A0A0001}, {"10.0.0", 0x0A000000},
        {"10.0.0.256", 0x0A000100},  {"10.0.300.1", std::nullopt}, {"10.0.0.1x", std::nullopt},
        {"", std::nullopt},          {"10..0.1", std::nullopt},    {" 10.0.0.1", std::nullopt},
        {"10.0.0.1.", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseDottedAddress(c.text), c.value) << c.text;
    }
}

TEST(HostAddressTest, ComparesAddresses) {
    struct Case {
        const char* first;
        const char* second;
        int result;
    };
    const Case cases[] = {
        {"10.0.0.2", "10.0.0.10", 2}, {"10.0.0.10", "10.0.0.2", 1},   {"10.0.0.7", "10.0.0.7", 0},
        {"10.0.0", "10.0.0.1", 2},    {"10.0.300.1", "10.0.0.1", -1}, {"10.0.0.1", "x", -1},
        {"200.0.0.1", "10.0.0.1", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CompareAddresses(c.first, c.second), c.result) << c.first << " " << c.second;
    }
}

TEST(HostAddressTest, FindsFirstListedAddressOnOwnNetworks) {
    const std::vector<AddressEntry> own = {{{192, 168, 1, 20}, {255, 255, 255, 0}}};
    struct Case {
        const char* list;
        std::optional<std::string> found;
    };
    const Case cases[] = {
        {"8.8.8.8;192.168.1.7-255.255.255.0;", "192.168.1.7"},
        {"192.168.1.7", std::nullopt},
        {"1.2.3;192.168.1.9;192.168.1.8;", "192.168.1.9"},
        {"192.168.2.7;garbage;", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindAddressInNetworks(c.list, own), c.found) << c.list;
    }
}

TEST(HostAddressTest, NormalAddressState) {
    // No addresses give 0. A 169.254 address with a /16 mask gives -1. With a /24 mask the same
    // address gives 1, as does any set holding a normal address.
    EXPECT_EQ(NormalAddressState({}), 0);
    EXPECT_EQ(NormalAddressState({{{169, 254, 10, 1}, {255, 255, 0, 0}}}), -1);
    EXPECT_EQ(NormalAddressState({{{169, 254, 10, 1}, {255, 255, 255, 0}}}), 1);
    EXPECT_EQ(NormalAddressState(
                  {{{192, 168, 1, 2}, {255, 255, 255, 0}}, {{169, 254, 10, 1}, {255, 255, 0, 0}}}),
              1);
}

}  // namespace
}  // namespace zv::net
