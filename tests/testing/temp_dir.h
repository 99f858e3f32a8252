#pragma once

#include <memory>
#include <string>

namespace zv::testing {

/// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    /// The folder, without a trailing "/".
    const std::string& path() const { return path_; }
    /// path() + "/" + name.
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

/// Points HOME, XDG_CONFIG_HOME, XDG_RUNTIME_DIR, XDG_DATA_HOME and ZV_MACHINE_CONFIG_DIR at
/// folders inside a temporary folder for the lifetime of the object, and restores them after.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::string& home() const { return home_; }
    const std::string& root() const { return dir_.path(); }

private:
    TempDir dir_;
    std::string home_;
    struct Saved;
    std::unique_ptr<Saved> saved_;
};

/// Makes a folder the working directory for the lifetime of the object (so that code under
/// test that writes relative paths writes into it), then returns to the previous one.
class ScopedWorkingDirectory {
public:
    explicit ScopedWorkingDirectory(const std::string& folder);
    ~ScopedWorkingDirectory();
    ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
    ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

private:
    std::string previous_;
};

/// Writes a file (creating nothing above it); aborts the test on failure.
void WriteFile(const std::string& path, const std::string& content);

/// True when both files can be read and hold the same bytes (compared in blocks, so large
/// files need no memory of their size).
bool SameFileContent(const std::string& a, const std::string& b);

/// The content of a file, or "<missing>" when it cannot be read.
std::string ReadFile(const std::string& path);

}  // namespace zv::testing
