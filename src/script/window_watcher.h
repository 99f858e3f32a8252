#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace zv::script {

/// Threads that wait for a window of another program and then bring it to the front every
/// 2 seconds, remembered by name. Stopping is a flag and a join, never a forced end.
class WindowWatchers {
public:
    WindowWatchers();
    ~WindowWatchers();
    WindowWatchers(const WindowWatchers&) = delete;
    WindowWatchers& operator=(const WindowWatchers&) = delete;

    /// Starts a watcher for the window with that class and title (a missing one matches any)
    /// under name; a watcher already running under the name is stopped first.
    void Start(const std::string& name, std::optional<std::string> className,
               std::optional<std::string> title);
    /// Stops the watcher of that name and waits for its end; nothing when there is none.
    void Stop(const std::string& name);
    /// True when a watcher runs under the name.
    bool Running(const std::string& name) const;

private:
    class Watcher;
    mutable std::mutex mutex_;
    std::map<std::string, std::unique_ptr<Watcher>> watchers_;
};

}  // namespace zv::script
