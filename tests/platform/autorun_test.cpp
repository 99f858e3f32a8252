/*
 * Tests the autostart entry functions inside a temporary home. Write stores an entry as a desktop
 * file under ~/.config/autostart named after the entry, Read gives back the command it holds, and
 * Remove deletes the file. Read reports an entry as absent when the desktop would not start it or
 * the file cannot be parsed.
 */
#include "platform/autorun.h"

#include <gtest/gtest.h>

#include "testing/temp_dir.h"

namespace zv::platform {
namespace {

using testing::ReadFile;
using testing::TempHome;
using testing::WriteFile;

TEST(AutorunTest, WriteReadRemove) {
    TempHome home;
    const std::string name = "泽维办公";
    const std::string file = home.home() + "/.config/autostart/" + name + ".desktop";
    EXPECT_EQ(autorun::Read(name), std::nullopt);
    EXPECT_TRUE(autorun::Remove(name)) << "nothing there is also gone";

    // "%" must be doubled in Exec, and reading gives back exactly what was written.
    const std::string command = "/opt/zv 2/zv -h --ratio=100% %u";
    ASSERT_TRUE(autorun::Write(name, command));  // creates the autostart folder
    EXPECT_EQ(autorun::Read(name), command);
    const std::string text = ReadFile(file);
    EXPECT_NE(text.find("[Desktop Entry]\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Type=Application\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Name=泽维办公\n"), std::string::npos) << text;
    // Each literal percent sign is written as %%, so the %u argument becomes %%u and the desktop
    // does not read it as a field code.
    EXPECT_NE(text.find("Exec=/opt/zv 2/zv -h --ratio=100%% %%u\n"), std::string::npos) << text;
    EXPECT_NE(text.find("X-GNOME-Autostart-enabled=true\n"), std::string::npos) << text;

    // A second Write to the same name replaces the entry; Read then returns only the new command.
    ASSERT_TRUE(autorun::Write(name, "/usr/bin/zv -h"));
    EXPECT_EQ(autorun::Read(name), "/usr/bin/zv -h");

    EXPECT_TRUE(autorun::Remove(name));
    // ReadFile gives "<missing>" for an absent file, so this checks that the file itself was
    // deleted.
    EXPECT_EQ(ReadFile(file), "<missing>");
    EXPECT_EQ(autorun::Read(name), std::nullopt);
}

TEST(AutorunTest, EntriesTheDesktopWouldNotStartReadAsAbsent) {
    TempHome home;
    const std::string folder = home.home() + "/.config/autostart/";
    ASSERT_TRUE(autorun::Write("zv", "zv -h"));  // makes the folder
    const struct {
        const char* text;
        std::optional<std::string> expected;
    } kCases[] = {
        {"[Desktop Entry]\nExec=a\\sb %%\n", "a b %"},
        {"[Desktop Entry]\nExec=x\nHidden=true\n", std::nullopt},
        {"[Desktop Entry]\nExec=x\nX-GNOME-Autostart-enabled=false\n", std::nullopt},
        {"[Desktop Entry]\nName=no exec\n", std::nullopt},
        {"not a key file at all \x01\xff", std::nullopt},
    };
    // All cases overwrite the same file. The first case shows Read turning \s into a space and %%
    // into %. In the others, Hidden=true, a disabled autostart flag, a missing Exec or unparsable
    // bytes each read as nullopt.
    for (const auto& c : kCases) {
        WriteFile(folder + "zv.desktop", c.text);
        EXPECT_EQ(autorun::Read("zv"), c.expected) << c.text;
    }
}

TEST(AutorunTest, NamesThatAreNoFileNameAreRefused) {
    TempHome home;
    // None of these names is a single plain file name, so Write and Remove fail and Read finds
    // nothing.
    for (const char* name : {"", "..", "a/b"}) {
        EXPECT_FALSE(autorun::Write(name, "x")) << name;
        EXPECT_EQ(autorun::Read(name), std::nullopt) << name;
        EXPECT_FALSE(autorun::Remove(name)) << name;
    }
}

}  // namespace
}  // namespace zv::platform
