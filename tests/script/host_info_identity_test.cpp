// The identity and address members of IHostInfo and INetLayer over a fake host.
#include <gtest/gtest.h>

#include "platform/host_sources.h"
#include "script/host_info.h"
#include "script/net_layer.h"
#include "testing/temp_dir.h"

namespace zv::script {
namespace {

// Stands in for the host's identity sources while scoped_ installs it. adapters and login are
// public, so a test can change them between calls.
class FakeHost : public platform::HostSourcesService {
public:
    std::string HostName() override { return "pc-7"; }
    std::string LoginName() override { return login; }
    std::vector<platform::AdapterRecord> Adapters() override { return adapters; }
    std::vector<platform::DiskRecord> Disks() override { return {{"S123", "WDC WD"}}; }
    int Is64System() override { return 1; }

    // Holds a quote, a backslash and a tab, so the JSON from GetClientInfo has to escape each of
    // them.
    std::string login = "o\"brien\\\t";
    std::vector<platform::AdapterRecord> adapters = {
        {"eth0 e1000", {{"192.168.1.20", "255.255.255.0"}}, {0, 1, 2, 3, 4, 5}}};
};

class HostIdentityMembersTest : public ::testing::Test {
protected:
    HostIdentityMembersTest()
        : options_(settings::Environment{home_.root() + "/zv", home_.home() + "/.config",
                                         home_.home() + "/Downloads/", 13}) {}

    Variant Call(Dispatch& object, std::string_view name, InvokeKind kind,
                 std::vector<Variant> args = {}) {
        InvokeResult r = object.InvokeByName(name, kind, std::move(args));
        EXPECT_TRUE(r.ok()) << name;
        return r.value();
    }

    testing::TempHome home_;
    settings::CFtsOption options_;
    FakeHost fake_;
    // Installs fake_ as the HostSourcesService for the fixture's lifetime. It is declared after
    // fake_, so it is destroyed before fake_.
    platform::ScopedService<platform::HostSourcesService> scoped_{fake_};
};

TEST_F(HostIdentityMembersTest, HostInfoMembers) {
    auto host = std::make_shared<CHostInfo>(options_);
    // Guid is built from the fake's adapter and disk records. The last check in this test shows
    // that it stays the same after the adapters are cleared.
    EXPECT_EQ(Call(*host, "Guid", InvokeKind::Get).TextValue(), "M_500028123__S123");
    EXPECT_EQ(Call(*host, "Ip", InvokeKind::Get).TextValue(), "192.168.1.20;");
    // With a missing argument, AllIp lists bare addresses, each ending in ';'. With Long 0 it also
    // adds '-' and the mask.
    EXPECT_EQ(Call(*host, "AllIp", InvokeKind::Method, {Variant::Missing()}).TextValue(),
              "192.168.1.20;");
    EXPECT_EQ(Call(*host, "AllIp", InvokeKind::Method, {Variant::Long(0)}).TextValue(),
              "192.168.1.20-255.255.255.0;");
    EXPECT_EQ(Call(*host, "GetClientInfo", InvokeKind::Method).TextValue(),
              "{\"winver\":\"13\",\"is64\":1,\"zvver\":\"2.0\","
              "\"ips\":\"192.168.1.20-255.255.255.0;\",\"mac\":\"M_500028123__S123\","
              "\"computername\":\"pc-7\",\"loginname\":\"o\\\"brien\\\\\\t\"}");

    Variant state = Call(*host, "isHaveNormalIp", InvokeKind::Get);
    // The 192.168 address gives 1; after this, a lone 169.254 address gives -1 and no adapters
    // give 0.
    EXPECT_EQ(state.IntegerValue(), 1);
    fake_.adapters = {{"eth0", {{"169.254.10.1", "255.255.0.0"}}, {}}};
    EXPECT_EQ(Call(*host, "isHaveNormalIp", InvokeKind::Get).IntegerValue(), -1);
    fake_.adapters.clear();
    EXPECT_EQ(Call(*host, "isHaveNormalIp", InvokeKind::Get).IntegerValue(), 0);
    EXPECT_EQ(Call(*host, "Ip", InvokeKind::Get).TextValue(), "");
    // The identity was taken once, when the object first needed it.
    EXPECT_EQ(Call(*host, "Guid", InvokeKind::Get).TextValue(), "M_500028123__S123");
}

TEST_F(HostIdentityMembersTest, NetLayerAddressMembers) {
    auto net = std::make_shared<CNetLayer>(options_);
    const auto compare = [&](Variant a, Variant b) {
        return Call(*net, "CompareIP", InvokeKind::Method, {std::move(a), std::move(b)})
            .IntegerValue();
    };
    EXPECT_EQ(compare(Variant::String("10.0.0.2"), Variant::String("10.0.0.10")), 2);
    EXPECT_EQ(compare(Variant::String("10.0.300.1"), Variant::String("10.0.0.1")), -1);

    Variant found =
        Call(*net, "JugeIpInNetWork", InvokeKind::Method,
             {Variant::String("8.8.8.8;192.168.1.7-255.255.255.0;"), Variant::Missing()});
    EXPECT_EQ(found.type(), VT_BSTR);
    EXPECT_EQ(found.TextValue(), "192.168.1.7");
    Variant none = Call(*net, "JugeIpInNetWork", InvokeKind::Method,
                        {Variant::String("192.168.1.7"), Variant::Missing()});
    EXPECT_EQ(none.type(), VT_BOOL);
    EXPECT_EQ(none.IntegerValue(), 0);
}

}  // namespace
}  // namespace zv::script
