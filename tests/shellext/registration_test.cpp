// Registration writes the class entries and places the module link and the action files;
// unregistration takes all of it away again.

#include "shellext/registration.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/com_registration.h"
#include "platform/registry.h"
#include "testing/temp_dir.h"

namespace zv::shellext {
namespace {

namespace fs = std::filesystem;
using platform::RegistryRoot;

// Every regular file and link below a folder.
std::vector<std::string> FilesBelow(const std::string& dir) {
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(dir, error)) {
        if (!entry.is_directory(error)) {
            files.push_back(entry.path().string());
        }
    }
    return files;
}

TEST(RegistrationTest, RegisterPlacesEverythingAndUnregisterLeavesNothing) {
    testing::TempHome home;
    const std::string data = home.root() + "/data";
    const std::string nautilus = home.root() + "/nautilus";
    const std::string module = home.root() + "/my programs/zv2.so";
    fs::create_directories(home.root() + "/my programs");
    testing::WriteFile(module, "module");
    const InstallPlaces places{data, nautilus};
    fs::create_directories(nautilus);

    ASSERT_TRUE(RegisterModule(places, module));
    const std::string cls = std::string("CLSID\\") + kClassId;
    EXPECT_EQ(platform::registry::GetText(RegistryRoot::ClassesRoot, cls + "\\InprocServer32", ""),
              module);
    const std::pair<std::string, std::string> values[] = {
        {cls, "zv2rt Class"},
        {"Zv2rtc.zv2rt\\CurVer", "Zv2rtc.zv2rt.1"},
        {"Zv2rtc.zv2rt.1\\CLSID", kClassId},
        {"*\\ShellEx\\ContextMenuHandlers\\zv", kClassId},
        {"Folder\\ShellEx\\ContextMenuHandlers\\zv", kClassId},
    };
    for (const auto& [key, value] : values) {
        EXPECT_EQ(platform::registry::GetText(RegistryRoot::ClassesRoot, key, ""), value) << key;
    }
    EXPECT_EQ(fs::read_symlink(nautilus + "/zv2.so"), module);
    const std::string dolphin = data + "/kio/servicemenus/zv-send.desktop";
    EXPECT_NE(fs::status(dolphin).permissions() & fs::perms::owner_exec, fs::perms::none);
    // The program beside the module, quoted for the Exec line (the blank in the folder).
    const std::string exec = "Exec=\"" + home.root() + "/my programs/zv\" %F";
    for (const char* file :
         {"/kio/servicemenus/zv-send.desktop", "/nemo/actions/zv-send.nemo_action",
          "/file-manager/actions/zv-send.desktop", "/applications/zv.desktop"}) {
        EXPECT_NE(testing::ReadFile(data + file).find(exec), std::string::npos) << file;
    }
    EXPECT_TRUE(fs::exists(data + "/icons/hicolor/scalable/apps/zv-person-marked.svg"));

    ASSERT_TRUE(UnregisterModule(places, module));
    EXPECT_TRUE(FilesBelow(data).empty());
    EXPECT_TRUE(FilesBelow(nautilus).empty());
    for (const auto& [key, value] : values) {
        EXPECT_FALSE(platform::registry::KeyExists(RegistryRoot::ClassesRoot, key)) << key;
    }
    EXPECT_TRUE(fs::exists(module));  // the module itself is the installer's to remove
    EXPECT_TRUE(UnregisterModule(places, module));  // nothing left to remove is no failure
}

TEST(RegistrationTest, PlaceThatCannotBeWrittenIsAFailure) {
    testing::TempHome home;
    const std::string nautilus = home.root() + "/nautilus";
    // A folder in the way of the link.
    fs::create_directories(nautilus + "/zv2.so/inside");
    EXPECT_FALSE(RegisterModule({home.root() + "/data", nautilus}, home.root() + "/zv2.so"));
    EXPECT_TRUE(fs::exists(home.root() + "/data/nemo/actions/zv-send.nemo_action"));
    // Without Nautilus there is no link to place, and that is no failure.
    EXPECT_TRUE(
        RegisterModule({home.root() + "/data", home.root() + "/none"}, home.root() + "/zv2.so"));
    EXPECT_FALSE(fs::exists(home.root() + "/none"));
}

// The program registers the module through its exported entry points, as "rightmenu" does.
TEST(RegistrationTest, ModuleEntryPointsRegisterAndUnregister) {
    testing::TempHome home;
    const std::string nautilus = home.root() + "/nautilus";
    setenv("ZV_NAUTILUS_EXTENSION_DIR", nautilus.c_str(), 1);
    fs::create_directories(nautilus);
    const std::string module = std::string(ZV_BIN_DIR) + "/zv2.so";
    const std::string cls = std::string("CLSID\\") + kClassId + "\\InprocServer32";

    ASSERT_TRUE(platform::RegisterComLibrary(module));
    EXPECT_EQ(fs::read_symlink(nautilus + "/zv2.so"), fs::canonical(module));
    EXPECT_EQ(platform::registry::GetText(RegistryRoot::ClassesRoot, cls, ""),
              fs::canonical(module).string());
    EXPECT_FALSE(FilesBelow(home.home() + "/.local").empty());

    ASSERT_TRUE(platform::RegisterComLibrary(module, true));
    EXPECT_TRUE(FilesBelow(home.home() + "/.local").empty());
    EXPECT_TRUE(FilesBelow(nautilus).empty());
    EXPECT_FALSE(platform::registry::KeyExists(RegistryRoot::ClassesRoot, cls));
    unsetenv("ZV_NAUTILUS_EXTENSION_DIR");
}

TEST(RegistrationTest, ExecQuoting) {
    const std::pair<const char*, const char*> cases[] = {
        {"/a/zv", R"("/a/zv")"},
        {"/a b/zv", R"("/a b/zv")"},
        {R"(/a"$`\/zv)", R"("/a\\"\\$\\`\\\\/zv")"},
    };
    for (const auto& [path, quoted] : cases) {
        EXPECT_EQ(QuoteExecArgument(path), quoted) << path;
    }
}

}  // namespace
}  // namespace zv::shellext
