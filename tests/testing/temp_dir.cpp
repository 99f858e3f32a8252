/*
 * TempDir makes a unique folder under TMPDIR, or under /tmp when TMPDIR is unset or empty, and
 * removes it with everything inside. TempHome saves five environment variables, points them at
 * folders inside its own TempDir, and restores them when it is destroyed. ScopedWorkingDirectory
 * changes the working directory and changes it back. The file helpers write, compare and read
 * whole files.
 */
#include "testing/temp_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

namespace zv::testing {

TempDir::TempDir() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/zvtest-XXXXXX";
    // On failure the test is marked failed but goes on, and path_ still holds the unfilled
    // pattern.
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "mkdtemp failed";
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // Give back write permission first so read-only test files can go.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    }
    std::filesystem::remove_all(path_, ec);
}

struct TempHome::Saved {
    std::map<std::string, std::optional<std::string>> values;
};

TempHome::TempHome() {
    static const char* kNames[] = {"HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "XDG_DATA_HOME",
                                   "ZV_MACHINE_CONFIG_DIR"};
    saved_ = std::make_unique<Saved>();
    for (const char* name : kNames) {
        const char* value = std::getenv(name);
        // nullopt records "unset", so the destructor removes the variable instead of setting it to
        // empty.
        saved_->values[name] = value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    }
    home_ = dir_ / "home";
    const std::string runtime = dir_ / "run";
    const std::string machine = dir_ / "etc";
    // Owner-only; mkdir errors are ignored.
    for (const std::string& d : {home_, home_ + "/.config", runtime, machine, home_ + "/.local"}) {
        mkdir(d.c_str(), 0700);
    }
    setenv("HOME", home_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home_ + "/.config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("XDG_DATA_HOME", (home_ + "/.local").c_str(), 1);
    setenv("ZV_MACHINE_CONFIG_DIR", machine.c_str(), 1);
}

TempHome::~TempHome() {
    // Runs before dir_ itself is removed.
    for (const auto& [name, value] : saved_->values) {
        if (value) {
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }
}

ScopedWorkingDirectory::ScopedWorkingDirectory(const std::string& folder)
    : previous_(std::filesystem::current_path().string()) {
    // Throws if the folder does not exist; previous_ is already recorded by then.
    std::filesystem::current_path(folder);
}

ScopedWorkingDirectory::~ScopedWorkingDirectory() {
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
}

void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    // A failing ASSERT here ends WriteFile only, not the calling test.
    ASSERT_TRUE(out.good()) << path;
}

bool SameFileContent(const std::string& a, const std::string& b) {
    std::ifstream fa(a, std::ios::binary);
    std::ifstream fb(b, std::ios::binary);
    if (!fa || !fb) {
        return false;
    }
    // Compares in 1 MiB blocks. For two equal 2 MiB files, the first two reads give 1 MiB each,
    // and the third gives 0 on both and returns true.
    std::vector<char> ba(1 << 20);
    std::vector<char> bb(1 << 20);
    for (;;) {
        fa.read(ba.data(), static_cast<std::streamsize>(ba.size()));
        fb.read(bb.data(), static_cast<std::streamsize>(bb.size()));
        if (fa.gcount() != fb.gcount() ||
            !std::equal(ba.begin(), ba.begin() + fa.gcount(), bb.begin())) {
            return false;
        }
        // Both counts are zero only at the end of both files, since the counts were equal.
        if (fa.gcount() == 0) {
            return true;
        }
    }
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // A file that holds exactly this text cannot be told apart from a missing one.
        return "<missing>";
    }
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace zv::testing
