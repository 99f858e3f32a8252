// Folder listing on a folder of 100,000 files: the default listing stops at its limit of 1000
// entries, so it must cost a small part of the whole listing (limit -1) and never build the
// whole text. Run: build-bench/bench/dir_listing_bench (the folder is made in /dev/shm, or in
// $TMPDIR when that is missing).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/file_system.h"
#include "script/dir_json.h"

namespace {

constexpr int kEntries = 100000;

const std::string& Folder() {
    static const std::string folder = [] {
        std::string pattern =
            access("/dev/shm", W_OK) == 0 ? "/dev/shm/zvbench-XXXXXX" : "/tmp/zvbench-XXXXXX";
        mkdtemp(pattern.data());
        for (int i = 0; i < kEntries; ++i)
            close(open((pattern + "/f" + std::to_string(i) + ".txt").c_str(),
                       O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
        std::atexit([] { zv::platform::RemoveTree(Folder()); });
        return pattern;
    }();
    return folder;
}

void Listing(benchmark::State& state) {
    zv::script::DirJsonOptions options;
    options.limit = static_cast<int32_t>(state.range(0));
    size_t textBytes = 0;
    for (auto _ : state) {
        const zv::script::DirJsonResult result = zv::script::BuildDirJson(Folder(), options);
        textBytes = result.text.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["text_bytes"] = static_cast<double>(textBytes);
}
BENCHMARK(Listing)->Arg(1000)->Arg(-1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
