/*
 * RegisterServer is checked to write class registration entries under Software\Classes in either
 * the per-user or the machine-wide root, and to remove them again while keeping the top keys and
 * another program's class. The helpers read through platform::registry. ExpectRegistered checks
 * each class's ProgIDs, CLSID key and type library. ExpectUnregistered walks Classes() from the
 * class table. Each test creates a TempHome first, and the root's registry file lies inside it.
 */
#include "script/registration.h"

#include <gtest/gtest.h>

#include "platform/registry.h"
#include "script/class_table.h"
#include "testing/temp_dir.h"

namespace zv::script {
namespace {

namespace registry = platform::registry;
using platform::RegistryRoot;

// This path is passed explicitly, so LocalServer32 and the type library's win32 entry must equal
// it.
const std::string kProgram = "/opt/zv/bin/zv";

// Default value of a key under the classes root.
std::optional<std::string> Default(RegistryRoot root, const std::string& key) {
    // The empty value name selects the key's default value.
    return registry::GetText(root, "Software\\Classes\\" + key, "");
}
bool Exists(RegistryRoot root, const std::string& key) {
    return registry::KeyExists(root, "Software\\Classes\\" + key);
}

// The entries of one registration, checked in the given root.
void ExpectRegistered(RegistryRoot root) {
    EXPECT_EQ(Default(root, "AppID\\{6A76A1B6-F522-4C8B-B45E-FD01273361AE}"), "zv2");
    EXPECT_EQ(registry::GetText(root, "Software\\Classes\\AppID\\zv2.EXE", "AppID"),
              "{6A76A1B6-F522-4C8B-B45E-FD01273361AE}");
    struct Class {
        std::string name, clsid;
    };
    const Class classes[] = {
        {"NetLayer", "{B61A7BAC-7BFE-4708-A734-420A5DA5E2EC}"},
        {"Connection", "{AE179E7F-73E4-46EF-9DEE-83AE3A7D4A48}"},
        {"HostInfo", "{8B610EC4-0F05-4BD2-9E7C-BEE677BE8DD9}"},
        {"YSysTray", "{5BE4B6B7-FDAD-4403-95F4-3D623D16A787}"},
        {"XML", "{80305809-019B-4BD6-8D22-F63DEC5820B6}"},
        {"YXmlHttp", "{B38A368C-0827-4E95-B800-7058C4701993}"},
    };
    for (const Class& c : classes) {
        SCOPED_TRACE(c.name);
        // For NetLayer this gives "zv2.NetLayer", "zv2.NetLayer.1" and "NetLayer Class". CurVer
        // points to the versioned name, and the CLSID key points back to both names.
        std::string progId = "zv2." + c.name, versioned = progId + ".1";
        std::string description = c.name + " Class";
        EXPECT_EQ(Default(root, versioned), description);
        EXPECT_EQ(Default(root, versioned + "\\CLSID"), c.clsid);
        EXPECT_EQ(Default(root, progId), description);
        EXPECT_EQ(Default(root, progId + "\\CLSID"), c.clsid);
        EXPECT_EQ(Default(root, progId + "\\CurVer"), versioned);
        std::string key = "CLSID\\" + c.clsid;
        EXPECT_EQ(Default(root, key), description);
        EXPECT_EQ(Default(root, key + "\\ProgID"), versioned);
        EXPECT_EQ(Default(root, key + "\\VersionIndependentProgID"), progId);
        EXPECT_TRUE(Exists(root, key + "\\Programmable"));
        EXPECT_EQ(Default(root, key + "\\LocalServer32"), kProgram);
        EXPECT_EQ(Default(root, key + "\\TypeLib"), "{13D495ED-AD1E-41ED-94DE-35F3B80B54DD}");
    }
    EXPECT_EQ(Default(root, "TypeLib\\{13D495ED-AD1E-41ED-94DE-35F3B80B54DD}\\1.0"), "zv2Lib");
    EXPECT_EQ(Default(root, "TypeLib\\{13D495ED-AD1E-41ED-94DE-35F3B80B54DD}\\1.0\\0\\win32"),
              kProgram);
    EXPECT_EQ(Default(root, "Interface\\{2D586675-0273-429B-894E-871818506DAC}"), "INetLayer");
}

// Nothing of ours is left, but the roots and foreign entries are.
void ExpectUnregistered(RegistryRoot root) {
    // The class table is walked rather than the literal list, so any class added to Classes() must
    // also be removed, including its Interface key.
    for (const ClassInfo& c : Classes()) {
        EXPECT_FALSE(Exists(root, std::string(c.progId))) << c.progId;
        EXPECT_FALSE(Exists(root, std::string(c.versionedProgId))) << c.versionedProgId;
        EXPECT_FALSE(Exists(root, "CLSID\\" + std::string(c.clsid))) << c.clsid;
        EXPECT_FALSE(Exists(root, "Interface\\" + std::string(c.iid))) << c.iid;
    }
    EXPECT_FALSE(Exists(root, "AppID\\{6A76A1B6-F522-4C8B-B45E-FD01273361AE}"));
    EXPECT_FALSE(Exists(root, "AppID\\zv2.EXE"));
    EXPECT_FALSE(Exists(root, "TypeLib\\{13D495ED-AD1E-41ED-94DE-35F3B80B54DD}"));
    // Removing our entries must not delete the shared parent keys.
    for (const char* kept : {"CLSID", "AppID", "TypeLib", "Interface"}) {
        EXPECT_TRUE(Exists(root, kept)) << kept;
    }
    EXPECT_EQ(Default(root, "CLSID\\{00000000-0000-0000-0000-000000000001}"), "foreign");
}

TEST(RegistrationTest, PerUserAndMachineWideRegistrationAreWrittenAndRemoved) {
    struct Case {
        bool perUser;
        RegistryRoot root, other;
    };
    // The second root of each case must receive nothing from that registration.
    for (Case c : {Case{true, RegistryRoot::CurrentUser, RegistryRoot::LocalMachine},
                   Case{false, RegistryRoot::LocalMachine, RegistryRoot::CurrentUser}}) {
        SCOPED_TRACE(c.perUser ? "per user" : "machine-wide");
        // Each case gets a fresh TempHome, so neither registration sees the other's entries.
        testing::TempHome home;
        // Someone else's class sits beside ours and must survive.
        ASSERT_TRUE(registry::SetValue(
            c.root, "Software\\Classes\\CLSID\\{00000000-0000-0000-0000-000000000001}", "",
            std::string("foreign")));

        // The second argument false registers and true unregisters; 0 is success.
        EXPECT_EQ(RegisterServer(c.perUser, false, kProgram), 0);
        ExpectRegistered(c.root);
        EXPECT_FALSE(Exists(c.other, "zv2.NetLayer"));
        // The file of the root lies in the temporary home.
        EXPECT_EQ(registry::FileOf(c.root).rfind(home.root(), 0), 0u) << registry::FileOf(c.root);

        // Registering again changes nothing; unregistering twice is harmless.
        EXPECT_EQ(RegisterServer(c.perUser, false, kProgram), 0);
        ExpectRegistered(c.root);
        EXPECT_EQ(RegisterServer(c.perUser, true), 0);
        ExpectUnregistered(c.root);
        EXPECT_EQ(RegisterServer(c.perUser, true), 0);
    }
}

// Without a program path, LocalServer32 names the running executable, here the test binary.
TEST(RegistrationTest, LocalServerIsTheRunningProgramByDefault) {
    testing::TempHome home;
    EXPECT_EQ(RegisterServer(true, false), 0);
    std::optional<std::string> server = Default(
        RegistryRoot::CurrentUser, "CLSID\\{B61A7BAC-7BFE-4708-A734-420A5DA5E2EC}\\LocalServer32");
    ASSERT_TRUE(server);
    EXPECT_NE(server->find("script_tests"), std::string::npos) << *server;
}

}  // namespace
}  // namespace zv::script
