// Synchronous calls across the page bridge against the floor of a bare Unix-socket round trip
// between two processes, measured in one run:
//   1. the floor: 10,000 round trips of a bridge-sized frame between this process and a child,
//      once where the scheduler puts them, once both on one CPU, once on two CPUs (zv and its
//      web process usually run on different CPUs);
//   2. zv (under the current X display) on a benchmark page: 10,000 page->native calls and
//      10,000 native->page calls, medians per call;
//   3. the time from starting zv to the page's script running (two starts: cold, then warm).
// Needs DISPLAY (run it under xvfb-run -a). Usage: bridge_bench [calls]
#include <sched.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr size_t kFrameSize = 48;  // about a call of a method without arguments

bool Exact(ssize_t (*io)(int, void*, size_t), int fd, char* data, size_t n) {
    while (n > 0) {
        const ssize_t done = io(fd, data, n);
        if (done <= 0) {
            return false;
        }
        data += done;
        n -= static_cast<size_t>(done);
    }
    return true;
}

ssize_t ReadSome(int fd, void* data, size_t n) {
    return read(fd, data, n);
}
ssize_t WriteSome(int fd, void* data, size_t n) {
    return write(fd, data, n);
}

double MedianUs(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void PinTo(int cpu) {
    if (cpu < 0) {
        return;
    }
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    sched_setaffinity(0, sizeof set, &set);
}

void Unpin() {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        CPU_SET(cpu, &set);
    }
    sched_setaffinity(0, sizeof set, &set);
}

// Median round trip of a frame to a child process that echoes it; each side pinned to a CPU
// when given (-1: where the scheduler puts it).
double SocketFloorUs(int calls, int parentCpu, int childCpu) {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) {
        return 0;
    }
    PinTo(parentCpu);
    const pid_t child = fork();
    if (child == 0) {
        Unpin();
        PinTo(childCpu);
        close(fds[0]);
        char frame[kFrameSize];
        while (Exact(ReadSome, fds[1], frame, sizeof frame) &&
               Exact(WriteSome, fds[1], frame, sizeof frame)) {
        }
        _exit(0);
    }
    close(fds[1]);
    char frame[kFrameSize] = {};
    std::vector<double> times;
    times.reserve(static_cast<size_t>(calls));
    for (int i = 0; i < calls; ++i) {
        const auto start = Clock::now();
        Exact(WriteSome, fds[0], frame, sizeof frame);
        Exact(ReadSome, fds[0], frame, sizeof frame);
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    close(fds[0]);
    waitpid(child, nullptr, 0);
    Unpin();
    return MedianUs(times);
}

std::string Read(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Starts zv from a folder of its own on the benchmark page; returns the page's log lines as
// key -> value, plus "start_ms" (from starting the program to the page's script running).
std::map<std::string, std::string> RunZv(const fs::path& work, int calls) {
    fs::remove_all(work);
    fs::create_directories(work / "viewer");
    fs::create_directories(work / "home/run");
    for (const auto& [from, to] :
         {std::pair{std::string(ZV_BENCH_PROGRAM), "zv"},
          std::pair{std::string(ZV_BIN_DIR) + "/zvbridge.so", "zvbridge.so"}}) {
        std::error_code error;
        fs::create_hard_link(from, work / to, error);
        if (error) {
            fs::copy_file(from, work / to);
        }
    }
    std::string page = Read(ZV_BENCH_PAGE);
    page.replace(page.find("CALLS"), 5, std::to_string(calls));
    std::ofstream(work / "viewer/viewer.html") << page;

    const std::string home = (work / "home").string();
    const std::string log = (work / "page.log").string();
    const auto startedAt = std::chrono::system_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (home + "/run").c_str(), 1);
        setenv("ZV_MACHINE_CONFIG_DIR", (home + "/etc").c_str(), 1);
        setenv("ZV_TEST_HOOKS", log.c_str(), 1);
        const std::string program = (work / "zv").string();
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    std::map<std::string, std::string> values;
    std::istringstream lines(Read(log));
    for (std::string line; std::getline(lines, line);) {
        const size_t blank = line.find(' ');
        values[line.substr(0, blank)] = blank == std::string::npos ? "" : line.substr(blank + 1);
    }
    if (values.count("loaded")) {
        const long long startMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(startedAt.time_since_epoch())
                .count();
        values["start_ms"] = std::to_string(std::stoll(values["loaded"]) - startMs);
    }
    fs::remove_all(work);
    return values;
}

}  // namespace

int main(int argc, char** argv) {
    const int calls = argc > 1 ? std::max(100, std::atoi(argv[1])) : 10000;
    if (std::getenv("DISPLAY") == nullptr) {
        std::fprintf(stderr, "bridge_bench needs an X display (run it under xvfb-run -a)\n");
        return 2;
    }
    const fs::path work = fs::path(ZV_BENCH_WORK) / ("bridge-bench-" + std::to_string(getpid()));
    const auto cold = RunZv(work, 100);  // also warms the caches for the measured run
    const double floorUs = SocketFloorUs(calls, -1, -1);
    const double sameCpuUs = SocketFloorUs(calls, 0, 0);
    const double crossCpuUs = sysconf(_SC_NPROCESSORS_ONLN) > 1 ? SocketFloorUs(calls, 0, 1) : 0;
    const auto run = RunZv(work, calls);
    if (!run.count("page_to_native_us") || !run.count("native_to_page_us")) {
        std::fprintf(stderr, "the benchmark page did not report its figures\n");
        return 1;
    }
    const double pageToNative = std::stod(run.at("page_to_native_us"));
    const double nativeToPage = std::stod(run.at("native_to_page_us"));
    std::printf("calls per figure:                     %d\n", calls);
    std::printf("bare socket round trip (unpinned):    %8.2f us (median)\n", floorUs);
    std::printf("bare socket round trip (same CPU):    %8.2f us (median)\n", sameCpuUs);
    std::printf("bare socket round trip (across CPUs): %8.2f us (median)\n", crossCpuUs);
    std::printf(
        "page -> native call:                  %8.2f us (median of 1000-call batch means)"
        "  %.2f x unpinned, %.2f x across CPUs\n",
        pageToNative, pageToNative / floorUs, crossCpuUs > 0 ? pageToNative / crossCpuUs : 0);
    std::printf(
        "native -> page call:                  %8.2f us (median)"
        "  %.2f x unpinned, %.2f x across CPUs\n",
        nativeToPage, nativeToPage / floorUs, crossCpuUs > 0 ? nativeToPage / crossCpuUs : 0);
    std::printf("start to page script (cold):          %8s ms\n",
                cold.count("start_ms") ? cold.at("start_ms").c_str() : "?");
    std::printf("start to page script (warm):          %8s ms\n",
                run.count("start_ms") ? run.at("start_ms").c_str() : "?");
    return 0;
}
