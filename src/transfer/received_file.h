#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace zv::transfer {

/// A file being received from a peer. It is written to a new hidden file of its own in the
/// target folder (created exclusively: never through a link, never into a FIFO, device or
/// socket) and only put in place by Commit, under the wanted name or, when that name is taken,
/// the next free one ("name (2).ext"); an existing entry is never replaced. Anything not
/// committed is removed when the object goes. The folders below the root on the way to the
/// target are created and entered without following links, so a linked sub-folder cannot lead
/// the file out of the root.
class ReceivedFile {
public:
    /// Starts a file at root + "/" + relative ("/"-separated, already free of "." and ".."
    /// components). root itself is the folder chosen for the sender and is created with its
    /// missing levels. Check ok(); errno tells why it failed.
    ReceivedFile(const std::string& root, const std::string& relative);
    /// Removes the file unless it was committed.
    ~ReceivedFile();
    ReceivedFile(const ReceivedFile&) = delete;
    ReceivedFile& operator=(const ReceivedFile&) = delete;

    /// True when the new file is open for writing.
    bool ok() const;
    /// The full path the file is meant to get: the wanted name, or the next free one at the
    /// time it was started. Commit may still move on to a later free name.
    const std::string& path() const { return path_; }
    /// Writes all n bytes; false on failure (errno set).
    bool Write(const char* data, size_t n);
    /// Closes the file and puts it in place under path() or, when that was taken meanwhile, the
    /// next free name (path() then tells which). False on failure (the file is then removed).
    bool Commit();

private:
    // Moves name_ to the first free numbered name from number from on.
    void NextFreeName(int from);

    struct Handles;
    std::unique_ptr<Handles> handles_;
    std::string folderPath_;  // root + the relative folders, ending in "/"
    std::string wanted_;      // the name the peer asked for
    int number_ = 1;          // which numbered name of it is in use
    std::string name_;        // NumberedName(wanted_, number_)
    std::string path_;
};

/// The n-th name for a file called name: name itself for n = 1, else "stem (n).ext" (a leading
/// dot does not start an extension).
std::string NumberedName(const std::string& name, int n);

}  // namespace zv::transfer
