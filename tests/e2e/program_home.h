#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "testing/temp_dir.h"

namespace zv::e2e {

/// The home of one program in a test that runs several side by side: its settings folder,
/// receive folder and page log, and the environment that points the program at them.
struct ProgramHome {
    testing::TempDir dir;

    std::string home() const { return dir / "home"; }
    std::string dataDir() const { return home() + "/.config/zv/data"; }
    std::string saveDir() const { return home() + "/recv"; }
    std::string logFile() const { return dir / "page.log"; }
    std::string messageFile() const { return dir / "messages.log"; }

    /// Creates the settings and receive folders and the runtime folder (the user's alone).
    void CreateFolders() const {
        std::filesystem::create_directories(dataDir());
        std::filesystem::create_directories(saveDir());
        std::filesystem::create_directories(dir / "run");
        std::filesystem::permissions(dir / "run", std::filesystem::perms::owner_all);
    }

    std::map<std::string, std::string> Environment() const {
        return {{"HOME", home()},
                {"XDG_CONFIG_HOME", home() + "/.config"},
                {"XDG_DATA_HOME", home() + "/.local/share"},
                {"XDG_CACHE_HOME", home() + "/.cache"},
                {"XDG_RUNTIME_DIR", dir / "run"},
                {"ZV_MACHINE_CONFIG_DIR", dir / "etc"},
                {"ZV_TEST_HOOKS", logFile()},
                {"ZV_TEST_MESSAGE_LOG", messageFile()}};
    }
};

}  // namespace zv::e2e
