#include "script/window_watcher.h"

#include <chrono>

#include "platform/window_list.h"

namespace zv::script {

using namespace std::chrono_literals;

class WindowWatchers::Watcher {
public:
    Watcher(std::optional<std::string> className, std::optional<std::string> title)
        : className_(std::move(className)), title_(std::move(title)), thread_([this] { Run(); }) {}
    ~Watcher() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

private:
    // Looks for the window every 10 ms; once found, brings it to the front every 2 seconds
    // (looking it up again each time, so a window that closed and came back is followed).
    void Run() {
        std::unique_lock lock(mutex_);
        while (!stop_) {
            lock.unlock();
            const std::optional<platform::WindowId> window =
                platform::Windows().Find(className_, title_);
            if (window) {
                platform::Windows().BringToFront(*window);
            }
            lock.lock();
            wake_.wait_for(lock, window ? std::chrono::milliseconds(2s) : 10ms,
                           [this] { return stop_; });
        }
    }

    const std::optional<std::string> className_;
    const std::optional<std::string> title_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;  // last: starts once everything it uses exists
};

WindowWatchers::WindowWatchers() = default;
WindowWatchers::~WindowWatchers() = default;

void WindowWatchers::Start(const std::string& name, std::optional<std::string> className,
                           std::optional<std::string> title) {
    Stop(name);
    auto watcher = std::make_unique<Watcher>(std::move(className), std::move(title));
    std::lock_guard lock(mutex_);
    watchers_[name] = std::move(watcher);
}

void WindowWatchers::Stop(const std::string& name) {
    std::unique_ptr<Watcher> old;
    {
        std::lock_guard lock(mutex_);
        auto it = watchers_.find(name);
        if (it == watchers_.end()) {
            return;
        }
        old = std::move(it->second);
        watchers_.erase(it);
    }
    old.reset();  // joins outside the lock
}

bool WindowWatchers::Running(const std::string& name) const {
    std::lock_guard lock(mutex_);
    return watchers_.count(name) != 0;
}

}  // namespace zv::script
