// Machine identifier composition, the client-info JSON and the port-mapping request.
#include <gtest/gtest.h>

#include "net/client_info.h"
#include "net/host_identity.h"
#include "net/port_mapping.h"

namespace zv::net {
namespace {

TEST(HostIdentityTest, DiskIdentifierFromSerialAndModel) {
    struct Case {
        const char* serial;
        const char* model;
        int64_t number;
        const char* secondId;
    };
    // The leading digit follows the model: 3 for the IBM model, 4 for MAXTOR, 5 for WDC and 6 for
    // the others here. secondId drops the dashes, and for the 26-letter serial it keeps only the
    // first 19 characters.
    const Case cases[] = {
        {"123", "Samsung SSD", 600000123, "123"},
        {"1-2-3", "IBM-DTLA", 300000123, "123"},
        {"A1", "MAXTOR 6L", 400000101, "A1"},
        {"WD-WX1234", "WDC WD10", 500001234, "1234"},
        {"1 2", "x", 600000102, "12"},  // a blank counts 0 but is not kept
        {"", "", 600000000, ""},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "", 0, "ABCDEFGHIJKLMNOPQRS"},
    };
    for (const auto& c : cases) {
        const DiskIdentifier id = ComputeDiskIdentifier(c.serial, c.model);
        // A number of 0 means only secondId is checked, as for the over-long serial.
        if (c.number != 0) {
            EXPECT_EQ(id.number, c.number) << c.serial;
        }
        EXPECT_EQ(id.secondId, c.secondId) << c.serial;
    }
}

TEST(HostIdentityTest, IdentifiesFromDiskOrAdapter) {
    const platform::AdapterRecord adapter{"eth0 e1000", {}, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66}};
    const platform::AdapterRecord noMac{"tun0", {}, {}};

    CXmlHostList byDisk;
    // The identity comes from the second disk (S123, WDC), not from the first, whose serial starts
    // with a blank.
    IdentifyHost(byDisk, {"host", "user", {{" x", "m"}, {"S123", "WDC WD"}}, {adapter}});
    EXPECT_EQ(byDisk.machineId, "M_500028123");
    EXPECT_EQ(byDisk.secondId, "S123");
    // GuidText joins machineId and secondId with "__".
    EXPECT_EQ(GuidText(byDisk), "M_500028123__S123");
    EXPECT_EQ(byDisk.versionMajor, 2);

    CXmlHostList byAdapter;
    IdentifyHost(byAdapter, {"host", "user", {}, {noMac, adapter}});
    // With no usable disk, the number is the adapter's last four hardware bytes, 0x33445566,
    // written in decimal. The first adapter, which has no address, is skipped here.
    EXPECT_EQ(byAdapter.machineId, "M_" + std::to_string(0x33445566u));
    EXPECT_EQ(byAdapter.secondId, "");  // the first adapter has no hardware address

    CXmlHostList numberOne;
    IdentifyHost(numberOne, {"h", "u", {}, {{"eth0", {}, {9, 8, 0, 0, 0, 1}}}});
    // These bytes make the number 1, and the prefix becomes X_ instead of M_.
    EXPECT_EQ(numberOne.machineId, "X_1");
    EXPECT_EQ(numberOne.secondId, "000900010800");

    CXmlHostList nothing;
    IdentifyHost(nothing, {"h", "u", {}, {}});
    EXPECT_EQ(nothing.machineId, "");
    // With no disks or adapters, GuidText stays empty rather than becoming "__".
    EXPECT_EQ(GuidText(nothing), "");

    // Filled once: a record with both names keeps its identity.
    IdentifyHost(byDisk, {"other", "other", {}, {adapter}});
    EXPECT_EQ(byDisk.hostName, "host");
    EXPECT_EQ(byDisk.machineId, "M_500028123");
}

TEST(HostIdentityTest, NamesFitTheirFieldsInCodePage936) {
    CXmlHostList record;
    const std::string longName(40, 'n');
    const std::string chinese =
        "计算机计算机计算机计算机计算机计算机";  // 18 characters, 36 bytes in GBK
    IdentifyHost(record, {longName, chinese, {}, {}});
    // The host name is cut to 29 bytes.
    EXPECT_EQ(record.hostName, std::string(29, 'n'));
    // The cut falls on a whole two-byte character, leaving 14 characters.
    EXPECT_EQ(record.loginName, "计算机计算机计算机计算机计算");  // 14 characters, 28 bytes
}

TEST(HostIdentityTest, ClientInfoEscapesHostileValues) {
    CXmlHostList record;
    record.machineId = "M_1234";
    record.hostName = "pc";
    record.loginName = "a\"b\\c\n\x01";
    EXPECT_EQ(ClientInfoJson(13, 1, "10.0.0.2-255.0.0.0;", record),
              "{\"winver\":\"13\",\"is64\":1,\"zvver\":\"2.0\",\"ips\":\"10.0.0.2-255.0.0.0;\","
              "\"mac\":\"M_1234__\",\"computername\":\"pc\","
              "\"loginname\":\"a\\\"b\\\\c\\n\\u0001\"}");
}

class RecordingGateway : public platform::UpnpGateway {
public:
    // Each call is appended to calls. The devices and gateway flags decide whether discovery and
    // gateway selection succeed.
    bool Discover(int delayMs) override {
        calls += "discover " + std::to_string(delayMs) + ";";
        return devices;
    }
    bool SelectGateway() override {
        calls += "select;";
        return gateway;
    }
    void AddPortMapping(const platform::PortMappingRequest& r) override {
        calls += "map " + r.externalPort + " " + r.internalPort + " " + r.protocol + " " +
                 r.description + ";";
    }
    bool devices = true;
    bool gateway = true;
    std::string calls;
};

TEST(PortMappingTest, AsksGatewayToForwardThePort) {
    std::atomic<bool> stop{false};
    RecordingGateway full;
    MapServerPort(9000, full, stop);
    // Discovery waits 20000 ms. The mapping forwards the same external and internal port over TCP.
    EXPECT_EQ(full.calls, "discover 20000;select;map 9000 9000 TCP ZV;");

    RecordingGateway noDevice;
    noDevice.devices = false;
    MapServerPort(9000, noDevice, stop);
    // A failed step ends the sequence: no select and no mapping.
    EXPECT_EQ(noDevice.calls, "discover 20000;");

    RecordingGateway noGateway;
    noGateway.gateway = false;
    MapServerPort(9000, noGateway, stop);
    EXPECT_EQ(noGateway.calls, "discover 20000;select;");

    // With stop already set, the gateway is never touched.
    stop = true;
    RecordingGateway stopped;
    MapServerPort(9000, stopped, stop);
    EXPECT_EQ(stopped.calls, "");
}

// The program's worker reaches the gateway through the service seam, so a test run can put a
// stand-in there and nothing searches the real LAN.
TEST(PortMappingTest, ProgramWorkerUsesTheInstalledGateway) {
    struct Forwarding : RecordingGateway {
        explicit Forwarding(std::string& log) : log(log) {}
        // The log is written only when the worker destroys the gateway it made. The check below
        // therefore also needs the gateway to be released before MapServerPortOnGateway returns.
        ~Forwarding() override { log = calls; }
        std::string& log;
    };
    std::string log;
    struct LoggingFactory : platform::UpnpGatewayFactory {
        explicit LoggingFactory(std::string& log) : log(log) {}
        std::unique_ptr<platform::UpnpGateway> Make() override {
            return std::make_unique<Forwarding>(log);
        }
        std::string& log;
    } factory(log);
    // The factory stays installed only while installed is in scope.
    platform::ScopedService<platform::UpnpGatewayFactory> installed(factory);
    std::atomic<bool> stop{false};
    MapServerPortOnGateway(8686, stop);
    EXPECT_EQ(log, "discover 20000;select;map 8686 8686 TCP ZV;");
}

}  // namespace
}  // namespace zv::net
