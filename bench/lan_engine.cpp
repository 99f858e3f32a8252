// One LAN transfer engine for the benchmark script, in its own process so that its memory can
// be measured apart from its peer:
//   lan_engine receive <port> <folder>   serves until standard input closes
//   lan_engine send <url> <file>...      sends the files at once, one upload worker each
// Both print their peak resident memory (and the receiver the memory it started with) in KiB,
// the sender also its wall time in seconds.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "transfer/server_check_user.h"
#include "transfer/upload_sender.h"
#include "transfer/y_ftrans_recv.h"
#include "transfer/y_server_listen.h"

namespace {

// A value in KiB from /proc/self/status ("VmRSS", "VmHWM").
long StatusKib(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key + ":", 0) == 0) {
            return std::stol(line.substr(key.size() + 1));
        }
    }
    return -1;
}

// The page of the receiving side: user "bench", every file into one folder.
class Events : public zv::transfer::ServerEvents {
public:
    explicit Events(std::string folder) : folder_(std::move(folder)) {}
    std::optional<std::string> Raise(int number, int32_t, const std::string&,
                                     const std::string&) override {
        if (number == zv::transfer::kEventUserId) {
            return std::string("bench");
        }
        if (number == zv::transfer::kEventSenderFolder) {
            return folder_;
        }
        return std::nullopt;
    }

private:
    std::string folder_;
};

int Receive(uint16_t port, const std::string& folder) {
    const long startRss = StatusKib("VmRSS");
    zv::transfer::YServerListen<zv::transfer::YFTrans_Recv> server;
    server.AddHandler(
        std::make_shared<zv::transfer::ServerCheckUser>(std::make_shared<Events>(folder), folder),
        true);
    server.StartListening(port);
    if (!server.IsListening()) {
        std::cerr << "cannot listen on " << port << "\n";
        return 1;
    }
    std::cout << "listening " << server.BoundPort() << std::endl;
    char byte;
    while (read(STDIN_FILENO, &byte, 1) > 0) {
    }
    server.Shutdown();
    std::cout << "start_rss_kib " << startRss << "\npeak_rss_kib " << StatusKib("VmHWM")
              << std::endl;
    return 0;
}

int Send(const std::string& url, const std::vector<std::string>& files) {
    const long startRss = StatusKib("VmRSS");
    const auto start = std::chrono::steady_clock::now();
    std::vector<zv::transfer::SendJob> jobs;
    for (const std::string& file : files) {
        jobs.push_back({url, file, "si=1&ri=bench&msgid=" + std::to_string(jobs.size() + 1),
                        zv::transfer::CreateSendRecord(file)});
    }
    std::vector<std::thread> workers;
    for (const auto& job : jobs) {
        workers.emplace_back([&job] { zv::transfer::RunUpload(job); });
    }
    for (auto& w : workers) {
        w.join();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    int failed = 0;
    for (const auto& job : jobs) {
        if (job.record->ResultText().rfind("1\r\n", 0) != 0) {
            std::cerr << job.path << ": " << job.record->ResultText() << "\n";
            ++failed;
        }
    }
    std::cout << "seconds " << seconds << "\nstart_rss_kib " << startRss << "\npeak_rss_kib "
              << StatusKib("VmHWM") << std::endl;
    return failed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "receive") {
        return Receive(static_cast<uint16_t>(std::stoi(args[1])), args[2]);
    }
    if (args.size() >= 3 && args[0] == "send") {
        return Send(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
    }
    std::cerr << "usage: lan_engine receive <port> <folder> | send <url> <file>...\n";
    return 2;
}
