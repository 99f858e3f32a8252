/*
 * Tests the registry kept in text hive files, with one section per key and quoted values. The
 * per-user root lives under ~/.config/zv and the machine root under etc in the temporary root. The
 * classes root reads a merged view of both Software\Classes keys and writes machine-wide. Every
 * call reads the file again and every change rewrites it, which lets the tests inject foreign
 * edits and garbage. Names compare without regard to case, backslash separates keys while slash is
 * an ordinary character, and subkeys keep their creation order.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "platform/linux/registry_tree.h"
#include "testing/temp_dir.h"

namespace zv::platform {
namespace {

using registry::GetText;
using registry::GetValue;
using registry::KeyExists;
using registry::SetValue;
using testing::ReadFile;
using testing::TempHome;
using testing::WriteFile;

constexpr auto kUser = RegistryRoot::CurrentUser;
constexpr auto kMachine = RegistryRoot::LocalMachine;
constexpr auto kClasses = RegistryRoot::ClassesRoot;

TEST(RegistryTest, FilesLiveInTheConfigurationFolders) {
    TempHome home;
    EXPECT_EQ(registry::FileOf(kUser), home.home() + "/.config/zv/registry.reg");
    EXPECT_EQ(registry::FileOf(kMachine), home.root() + "/etc/registry.reg");
    // The classes root has no file of its own and shares the machine file.
    EXPECT_EQ(registry::FileOf(kClasses), registry::FileOf(kMachine));
}

TEST(RegistryTest, ValuesRoundTripThroughTheFile) {
    TempHome home;
    // Texts that need escaping, UTF-8, a default value, numbers at both ends of the range.
    const std::string tricky = "C:\\dir\\\"quoted\"\nline two\r\n;[not a section]";
    ASSERT_TRUE(SetValue(kUser, "Software\\zv\\Main", "Path", tricky));
    // The empty value name is the default value, which the file writes as @.
    ASSERT_TRUE(SetValue(kUser, "Software\\zv\\Main", "", std::string("默认值")));
    ASSERT_TRUE(SetValue(kUser, "Software\\zv\\Main", "泽维办公", std::string("x -h")));
    ASSERT_TRUE(SetValue(kUser, "Software\\zv\\Main", "Zero", RegistryValue(uint32_t{0})));
    // 0xffffffff is the largest 32-bit value; together with 0 it covers both ends of the DWORD
    // range.
    ASSERT_TRUE(SetValue(kUser, "Software\\zv\\Main", "Max", RegistryValue(uint32_t{0xffffffff})));
    ASSERT_TRUE(SetValue(kUser, "Software\\zv\\Main", "Empty", std::string()));

    EXPECT_EQ(GetText(kUser, "Software\\zv\\Main", "Path"), tricky);
    EXPECT_EQ(GetText(kUser, "Software\\zv\\Main", ""), "默认值");
    EXPECT_EQ(GetText(kUser, "Software\\zv\\Main", "泽维办公"), "x -h");
    EXPECT_EQ(GetValue(kUser, "Software\\zv\\Main", "Zero"), RegistryValue(uint32_t{0}));
    EXPECT_EQ(GetValue(kUser, "Software\\zv\\Main", "Max"), RegistryValue(uint32_t{0xffffffff}));
    EXPECT_EQ(GetText(kUser, "Software\\zv\\Main", "Empty"), "");
    EXPECT_EQ(GetText(kUser, "Software\\zv\\Main", "Max"), std::nullopt) << "a number is no text";
    EXPECT_EQ(GetValue(kUser, "Software\\zv\\Main", "Missing"), std::nullopt);
    EXPECT_EQ(GetValue(kUser, "Software\\zv\\Other", "Path"), std::nullopt);

    // Replacing keeps one value; the hive file is readable text.
    ASSERT_TRUE(SetValue(kUser, "Software\\zv\\Main", "zero", RegistryValue(uint32_t{31})));
    EXPECT_EQ(GetValue(kUser, "Software\\zv\\Main", "ZERO"), RegistryValue(uint32_t{31}));
    const std::string text = ReadFile(registry::FileOf(kUser));
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\zv\\Main]\n"), std::string::npos) << text;
    // 31 is written as eight lowercase hex digits: 0000001f.
    EXPECT_NE(text.find("\"Zero\"=dword:0000001f\n"), std::string::npos) << text;
    EXPECT_NE(text.find("@=\"默认值\"\n"), std::string::npos) << text;
    // In the file, each backslash and quote is escaped with a backslash and CR and LF become \r
    // and \n, so the value stays on one line.
    EXPECT_NE(
        text.find("\"Path\"=\"C:\\\\dir\\\\\\\"quoted\\\"\\nline two\\r\\n;[not a section]\""),
        std::string::npos)
        << text;

    // Nothing of the per-user root leaks into the machine-wide one.
    EXPECT_FALSE(KeyExists(kMachine, "Software\\zv"));
}

TEST(RegistryTest, EveryCallSeesChangesMadeByOthers) {
    TempHome home;
    // This first write creates the file that the rewrite below replaces.
    ASSERT_TRUE(SetValue(kUser, "Software\\A", "v", std::string("old")));
    // Another process rewrites the file behind our back.
    WriteFile(
        registry::FileOf(kUser),
        "[HKEY_CURRENT_USER\\Software\\A]\n\"v\"=\"new\"\n[HKEY_CURRENT_USER\\Software\\B]\n");
    // The changed v and the new empty key B both show up at once, with no reload step.
    EXPECT_EQ(GetText(kUser, "Software\\A", "v"), "new");
    EXPECT_TRUE(KeyExists(kUser, "Software\\B"));
}

TEST(RegistryTest, KeysAreCaseInsensitiveAndSlashIsPartOfTheName) {
    TempHome home;
    // Slashes are not separators, so this is one key name directly under the root, trailing slash
    // included.
    const std::string office = "SOFTWARE/Microsoft/Office/11.0/Excel/InstallRoot/";
    ASSERT_TRUE(registry::CreateKey(kUser, office));
    EXPECT_TRUE(KeyExists(kUser, "software/microsoft/office/11.0/excel/installroot/"));
    // Backslashes would make a path of six nested keys, which was never created.
    EXPECT_FALSE(KeyExists(kUser, "SOFTWARE\\Microsoft\\Office\\11.0\\Excel\\InstallRoot"));
    EXPECT_FALSE(KeyExists(kUser, "SOFTWARE/Microsoft/Office/12.0/Excel/InstallRoot/"));
    // An empty path lists the root's children, here just the single name that contains slashes.
    EXPECT_EQ(registry::SubKeys(kUser, ""), std::vector<std::string>{office});

    ASSERT_TRUE(SetValue(kUser, "Software\\Microsoft\\Internet Explorer\\Main",
                         "Display Inline Images", std::string("yes")));
    EXPECT_EQ(
        GetText(kUser, "SOFTWARE\\MICROSOFT\\internet explorer\\main", "display inline images"),
        "yes");
    // Stray separators do not make other keys.
    EXPECT_TRUE(KeyExists(kUser, "\\Software\\\\Microsoft\\"));
    // Creating with another case finds the existing key rather than adding a twin.
    ASSERT_TRUE(registry::CreateKey(kUser, "SOFTWARE\\microsoft"));
    // The key keeps the spelling it was first created with, and only one child is listed.
    EXPECT_EQ(registry::SubKeys(kUser, "Software"), std::vector<std::string>{"Microsoft"});
}

TEST(RegistryTest, EmptyKeysPersistAndSubKeysKeepCreationOrder) {
    TempHome home;
    for (const char* name : {"Zeta", "alpha", "Mid"}) {
        ASSERT_TRUE(registry::CreateKey(kMachine, std::string("Software\\Run\\") + name));
    }
    EXPECT_TRUE(KeyExists(kMachine, "Software\\Run\\zeta"));
    // The listing follows creation order, not alphabetical order: Zeta, then alpha, then Mid.
    EXPECT_EQ(registry::SubKeys(kMachine, "software\\run"),
              (std::vector<std::string>{"Zeta", "alpha", "Mid"}));
    // A missing parent gives an empty list.
    EXPECT_TRUE(registry::SubKeys(kMachine, "Software\\Nothing").empty());
}

TEST(RegistryTest, DeleteValueAndKeyTree) {
    TempHome home;
    ASSERT_TRUE(SetValue(kUser, "Software\\T\\A\\Deep", "x", std::string("1")));
    ASSERT_TRUE(SetValue(kUser, "Software\\T\\A", "y", std::string("2")));
    ASSERT_TRUE(SetValue(kUser, "Software\\T\\Keep", "z", std::string("3")));

    // Value names match without case. A second delete, or a delete in a missing key, reports
    // false.
    EXPECT_TRUE(registry::DeleteValue(kUser, "Software\\T\\A", "Y"));
    EXPECT_FALSE(registry::DeleteValue(kUser, "Software\\T\\A", "y")) << "already gone";
    EXPECT_FALSE(registry::DeleteValue(kUser, "Software\\T\\Nope", "y"));
    EXPECT_TRUE(KeyExists(kUser, "Software\\T\\A")) << "the key stays without values";

    // The key goes with all its subkeys, while the sibling Keep stays.
    EXPECT_TRUE(registry::DeleteKeyTree(kUser, "software\\t\\a"));
    EXPECT_FALSE(KeyExists(kUser, "Software\\T\\A"));
    EXPECT_FALSE(KeyExists(kUser, "Software\\T\\A\\Deep"));
    EXPECT_EQ(GetText(kUser, "Software\\T\\Keep", "z"), "3");
    EXPECT_FALSE(registry::DeleteKeyTree(kUser, "Software\\T\\A")) << "already gone";
    EXPECT_FALSE(registry::DeleteKeyTree(kUser, "")) << "a root is never deleted";

    // Recreating the deleted key does not bring back its old content.
    ASSERT_TRUE(registry::CreateKey(kUser, "Software\\T\\A"));
    EXPECT_FALSE(KeyExists(kUser, "Software\\T\\A\\Deep"));
}

TEST(RegistryTest, ClassesRootReadsUserFirstAndWritesMachineWide) {
    TempHome home;
    // The same default value is set on both the machine side and the user side, to see which one a
    // classes read returns.
    ASSERT_TRUE(SetValue(kMachine, "Software\\Classes\\zv.Host\\CLSID", "", std::string("{m}")));
    ASSERT_TRUE(SetValue(kMachine, "Software\\Classes\\zv.Host", "Only", std::string("machine")));
    ASSERT_TRUE(SetValue(kUser, "Software\\Classes\\zv.Host\\CLSID", "", std::string("{u}")));
    ASSERT_TRUE(registry::CreateKey(kUser, "Software\\Classes\\zv.Host\\UserOnly"));

    // Reads prefer the user entry, {u} over {m}, and fall back to the machine side for values only
    // it has. Subkeys from both sides are merged, with CLSID listed once.
    EXPECT_EQ(GetText(kClasses, "zv.host\\clsid", ""), "{u}");
    EXPECT_EQ(GetText(kClasses, "zv.Host", "Only"), "machine");
    EXPECT_TRUE(KeyExists(kClasses, "zv.Host\\UserOnly"));
    EXPECT_EQ(registry::SubKeys(kClasses, "zv.Host"),
              (std::vector<std::string>{"CLSID", "UserOnly"}));

    // Writes through the classes root land in the machine file under Software\Classes and leave
    // the user root untouched.
    ASSERT_TRUE(SetValue(kClasses, "zv.New", "", std::string("written")));
    EXPECT_EQ(GetText(kMachine, "Software\\Classes\\zv.New", ""), "written");
    EXPECT_FALSE(KeyExists(kUser, "Software\\Classes\\zv.New"));

    // Deleting through the classes root touches only the machine side, so the user's value shows
    // through afterwards.
    EXPECT_TRUE(registry::DeleteKeyTree(kClasses, "zv.Host"));
    EXPECT_FALSE(KeyExists(kMachine, "Software\\Classes\\zv.Host"));
    EXPECT_EQ(GetText(kClasses, "zv.Host\\CLSID", ""), "{u}") << "the per-user entry stays";
    EXPECT_FALSE(registry::DeleteKeyTree(kClasses, "")) << "the classes root itself stays";
    EXPECT_TRUE(KeyExists(kMachine, "Software\\Classes\\zv.New"));
}

TEST(RegistryTest, GarbageInTheFileIsSkipped) {
    TempHome home;
    const std::string file = registry::FileOf(kUser);
    ASSERT_TRUE(registry::CreateKey(kUser, "Software"));  // makes the folder
    // Each line tests one parse rule. Text outside a section and a value before any section are
    // skipped, while CRLF endings are accepted. An unclosed name, an unknown escape, trailing
    // text, a nine-digit DWORD, a non-hex digit and an empty @ are each rejected. The file also
    // has a section of another root, an unclosed section and an empty section.
    std::string garbage =
        "garbage line\n"
        "\"orphan\"=\"before any section\"\n"
        "[HKEY_CURRENT_USER\\Software\\Good]\r\n"
        "\"ok\"=\"fine\"\r\n"
        "\"unterminated=\"x\n"
        "\"bad escape\"=\"\\q\"\n"
        "\"trailing\"=\"x\" junk\n"
        "\"toolong\"=dword:123456789\n"
        "\"nothex\"=dword:12g4\n"
        "\"n\"=dword:ABCDEF\n"
        "@=\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Elsewhere]\n"
        "\"foreign\"=\"not ours\"\n"
        "[HKEY_CURRENT_USER\\Software\\Broken\n"
        "\"lost\"=\"after a broken section\"\n"
        "[]\n";
    // The explicit length keeps the NUL byte that would otherwise end the literal, so all five raw
    // bytes are appended.
    garbage.append(std::string("\0\xff\xfe[\x01", 5)).append("\n");
    // A section far deeper than any key may go is refused, not walked.
    std::string deep = "[HKEY_CURRENT_USER";
    // Each round adds two characters, so the section name grows by 200000 characters.
    for (int i = 0; i < 100000; ++i) {
        deep += "\\k";
    }
    garbage += deep + "]\n\"deep\"=\"x\"\n";
    WriteFile(file, garbage);

    EXPECT_EQ(GetText(kUser, "Software\\Good", "ok"), "fine");
    // Uppercase hex with fewer than eight digits is accepted: ABCDEF reads as 0xabcdef.
    EXPECT_EQ(GetValue(kUser, "Software\\Good", "n"), RegistryValue(uint32_t{0xabcdef}));
    for (const char* name : {"unterminated", "bad escape", "trailing", "toolong", "nothex", ""}) {
        EXPECT_EQ(GetValue(kUser, "Software\\Good", name), std::nullopt) << name;
    }
    // Neither the unclosed section nor the empty one created a key under Software.
    EXPECT_EQ(registry::SubKeys(kUser, "Software"), std::vector<std::string>{"Good"});

    // A change rewrites the file with what could be understood, and that reads back the same.
    ASSERT_TRUE(SetValue(kUser, "Software\\Good", "added", std::string("y")));
    EXPECT_EQ(GetText(kUser, "Software\\Good", "ok"), "fine");
    // The rewrite keeps only what was parsed, so the garbage lines are gone from the file.
    EXPECT_EQ(ReadFile(file).find("garbage"), std::string::npos);
}

TEST(RegistryTreeTest, SerializedHiveParsesBackToTheSameText) {
    // The key tree is built in memory, with no file, so only the serializer and the parser are
    // tested.
    registry::RegistryKey root;
    root.name = "HKEY_CURRENT_USER";
    // The key names ']' and 'b c', the value name with a quote and a backslash, and data holding
    // LF, CR and a NUL all have to survive the text format.
    root.FindOrAdd({"A]", "b c"}).SetValue("q\"\\", std::string("\n\r\0x", 4));
    // A child without values must survive as an empty section.
    root.FindOrAdd({"Empty"});
    root.SetValue("", RegistryValue(uint32_t{7}));
    const std::string text = registry::SerializeHive(root);
    const registry::RegistryKey back = registry::ParseHive(text, "HKEY_CURRENT_USER");
    // Serializing the parsed tree again must give identical text, so nothing is lost or reordered.
    EXPECT_EQ(registry::SerializeHive(back), text);
    // Child and Value look up names without regard to case.
    EXPECT_EQ(*back.Child("a]")->Child("B C")->Value("Q\"\\"),
              RegistryValue(std::string("\n\r\0x", 4)));
}

TEST(RegistryTest, KeyNamesTheFileCannotHoldAreRefused) {
    TempHome home;
    // A section line cannot hold a line break, so creating or writing such a key fails and nothing
    // is stored.
    EXPECT_FALSE(registry::CreateKey(kUser, "Software\\bad\nname"));
    EXPECT_FALSE(SetValue(kUser, "Software\\bad\rname", "v", std::string("x")));
    EXPECT_FALSE(KeyExists(kUser, "Software\\bad\nname"));
}

TEST(RegistryTest, UnwritableMachineFolderFailsCleanly) {
    TempHome home;
    // A file where the folder should be stops even root.
    WriteFile(home.root() + "/blocker", "");
    // ZV_MACHINE_CONFIG_DIR moves the machine hive's folder to a place below the file blocker,
    // where no folder can be made.
    setenv("ZV_MACHINE_CONFIG_DIR", (home.root() + "/blocker/zv").c_str(), 1);
    EXPECT_FALSE(SetValue(kMachine, "Software\\X", "v", std::string("x")));
    // The classes root writes machine-wide, so it fails the same way, and reads through either
    // root then find nothing.
    EXPECT_FALSE(registry::CreateKey(kClasses, "zv.X"));
    EXPECT_FALSE(KeyExists(kMachine, "Software\\X"));
    EXPECT_EQ(GetText(kClasses, "zv.X", ""), std::nullopt);
}

TEST(RegistryTest, ConcurrentWritersLoseNoChange) {
    TempHome home;
    // Four writers with 25 values each give 100 values that must all be present at the end.
    constexpr int kPerWriter = 25;
    // Two processes and two threads in this one write distinct values at the same time.
    std::vector<pid_t> children;
    for (int p = 0; p < 2; ++p) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            bool ok = true;
            for (int i = 0; i < kPerWriter; ++i) {
                // SetValue comes before && ok, so every write is still attempted after a failure.
                ok = SetValue(kUser, "Software\\Shared",
                              "p" + std::to_string(p) + "_" + std::to_string(i),
                              RegistryValue(uint32_t(i))) &&
                     ok;
            }
            // _exit skips the test framework's exit handling in the child, which reports only
            // through its exit status.
            _exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        // The threads run while the children are still writing, so their writes race with writes
        // from other processes.
        threads.emplace_back([t] {
            for (int i = 0; i < kPerWriter; ++i) {
                SetValue(kUser, "Software\\Shared",
                         "t" + std::to_string(t) + "_" + std::to_string(i),
                         RegistryValue(uint32_t(i)));
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const pid_t pid : children) {
        int status = 0;
        // Each child must exit with 0, meaning every one of its writes reported success.
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (const char* who : {"p0", "p1", "t0", "t1"}) {
        for (int i = 0; i < kPerWriter; ++i) {
            // Every name must hold its own index, so a change lost to an overlapping rewrite would
            // show up as a missing value.
            EXPECT_EQ(GetValue(kUser, "Software\\Shared", who + ("_" + std::to_string(i))),
                      RegistryValue(uint32_t(i)))
                << who << i;
        }
    }
}

}  // namespace
}  // namespace zv::platform
