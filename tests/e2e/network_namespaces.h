#pragma once

// Two network namespaces joined by a veth pair, for end-to-end tests that run two programs as
// two machines on one small network of their own.

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "testing/child_process.h"

namespace zv::e2e {

// The iproute2 tool, or "" when it is not installed.
inline std::string IpTool() {
    for (const char* path : {"/usr/sbin/ip", "/sbin/ip", "/usr/bin/ip", "/bin/ip"}) {
        if (access(path, X_OK) == 0) {
            return path;
        }
    }
    return "";
}

inline bool RunQuietly(const std::vector<std::string>& argv) {
    testing::ChildProcess process(argv);
    return process.Wait(std::chrono::seconds(10)) == 0;
}

// Two network namespaces joined by a veth pair and nothing else, so no packet can leave the
// machine. Addresses come from a documentation range that is routed nowhere; each side has the
// network's broadcast address, so broadcasts reach the other side and go no further. Both
// namespaces are deleted again at the end, also when the test fails.
class NamespacePair {
public:
    static constexpr const char* kAddresses[2] = {"192.0.2.1", "192.0.2.2"};

    NamespacePair() : ip_(IpTool()) {
        if (ip_.empty() || geteuid() != 0) {
            return;
        }
        RemoveStale();
        const std::string id = std::to_string(getpid());
        names_[0] = "zve2e-a-" + id;
        names_[1] = "zve2e-b-" + id;
        link_ = "zvea" + id;
        const std::string links[2] = {link_, "zveb" + id};
        bool ok = RunQuietly({ip_, "netns", "add", names_[0]});
        created_ = ok ? 1 : 0;
        ok = ok && RunQuietly({ip_, "netns", "add", names_[1]});
        created_ = ok ? 2 : created_;
        ok = ok &&
             RunQuietly({ip_, "link", "add", links[0], "type", "veth", "peer", "name", links[1]});
        for (int side = 0; side < 2 && ok; ++side) {
            const std::string& ns = names_[side];
            ok = RunQuietly({ip_, "link", "set", links[side], "netns", ns}) &&
                 RunQuietly({ip_, "-n", ns, "addr", "add", std::string(kAddresses[side]) + "/24",
                             "brd", "+", "dev", links[side]}) &&
                 RunQuietly({ip_, "-n", ns, "link", "set", links[side], "up"}) &&
                 RunQuietly({ip_, "-n", ns, "link", "set", "lo", "up"});
        }
        ready_ = ok;
    }
    ~NamespacePair() {
        // Deleting a namespace also deletes the veth end inside it (and so its peer); a pair
        // that never moved into them is deleted by its name.
        for (int i = 0; i < created_; ++i) {
            RunQuietly({ip_, "netns", "del", names_[i]});
        }
        if (!link_.empty()) {
            RunQuietly({ip_, "link", "del", link_});
        }
    }
    NamespacePair(const NamespacePair&) = delete;
    NamespacePair& operator=(const NamespacePair&) = delete;

    bool ready() const { return ready_; }
    /// The command prefix that runs a program inside one side's namespace.
    std::vector<std::string> Prefix(int side) const { return {ip_, "netns", "exec", names_[side]}; }

private:
    // Namespaces left by an earlier run that was killed before it could clean up.
    void RemoveStale() const {
        std::FILE* list = popen((ip_ + " netns list 2>/dev/null").c_str(), "r");
        if (list == nullptr) {
            return;
        }
        char line[256];
        std::vector<std::string> stale;
        while (std::fgets(line, sizeof line, list) != nullptr) {
            const std::string entry(line, std::strcspn(line, " \n"));
            if (entry.rfind("zve2e-", 0) != 0 || entry.size() < 9) {
                continue;
            }
            const pid_t owner = std::atoi(entry.c_str() + 8);
            if (owner > 0 && kill(owner, 0) != 0 && errno == ESRCH) {
                stale.push_back(entry);
            }
        }
        pclose(list);
        for (const std::string& name : stale) {
            RunQuietly({ip_, "netns", "del", name});
        }
    }

    std::string ip_;
    std::string names_[2];
    std::string link_;
    int created_ = 0;
    bool ready_ = false;
};

}  // namespace zv::e2e
