// The HTTP client moving one large file, for bench/http_bench.sh:
//   http_bench download <url> <target file>   (DownloadToFile)
//   http_bench upload <url> <file>             (a multipart POST with the file as part "fd")
// Prints the seconds taken; exits non-zero on failure.
#include <chrono>
#include <cstdio>
#include <string>

#include "net/http_win.h"

namespace {

// Lets the download run to its end.
class QuietSink : public zv::net::ProgressSink {
public:
    bool OnProgress(std::uint64_t, std::uint64_t, int, std::string_view) override { return true; }
    void OnStopBinding(int, std::string_view message) override {
        std::fprintf(stderr, "stopped: %.*s\n", static_cast<int>(message.size()), message.data());
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: http_bench download|upload <url> <file>\n");
        return 2;
    }
    const std::string mode = argv[1];
    zv::net::CHttpWin http;
    http.SetProxyReader([] { return std::string(); });
    const auto start = std::chrono::steady_clock::now();
    bool ok = false;
    if (mode == "download") {
        QuietSink sink;
        ok = http.DownloadToFile(argv[2], argv[3], &sink) == 0;
    } else if (mode == "upload") {
        http.Form().AddFile("fd", argv[3]);
        std::string reply;
        ok = http.Request(argv[2]) && http.ReadResponse(reply);
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (!ok) {
        std::fprintf(stderr, "http_bench %s failed (status %d, error %d)\n", mode.c_str(),
                     http.StatusCode(), http.LastError());
        return 1;
    }
    std::printf("%.3f\n", took.count());
    return 0;
}
