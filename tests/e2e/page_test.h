// The fixture of the end-to-end tests: the program under Xvfb on a test page. Each test lays
// out a program folder (the program and the bridge extension linked in, the test page as
// viewer/viewer.html), runs the program there with a private home, and reads back what the page
// and the message boxes wrote.
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "testing/child_process.h"
#include "testing/temp_dir.h"

namespace zv {
namespace e2e {

namespace fs = std::filesystem;

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    if (text == "<missing>") {
        return lines;
    }
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

inline std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

/// A TCP port on 127.0.0.1 that was free a moment ago (0 when none could be found).
inline int FreeLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                       getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    close(fd);
    return bound ? ntohs(address.sin_port) : 0;
}

inline std::string PageSource(const std::string& name) {
    return testing::ReadFile(std::string(ZV_E2E_PAGES) + "/" + name);
}

struct Outcome {
    int exitCode = -1;
    std::vector<std::string> log;       ///< lines the page logged through the test object
    std::vector<std::string> messages;  ///< message boxes: caption \t buttons \t text
    std::string standardError;
};

// Installs the bundled page as shipped into a program folder, with the test harness and a
// driver module (from pages/) added at the end of its body, and any extra markup after them.
inline void InstallBundledPage(const fs::path& programDir, const std::string& driver,
                               const std::string& extra = "") {
    fs::copy(ZV_E2E_VIEWER, programDir / "viewer", fs::copy_options::recursive);
    std::ofstream(programDir / "viewer/harness.js") << PageSource("harness.js");
    std::ofstream(programDir / "viewer" / driver) << PageSource(driver);
    std::ofstream(programDir / "viewer/viewer.html")
        << Replace(testing::ReadFile(ZV_E2E_VIEWER "/viewer.html"), "</body>",
                   "<script src=\"harness.js\"></script>\n<script type=\"module\" src=\"" + driver +
                       "\"></script>\n" + extra + "</body>");
}

class PageTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) {
            GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb; or use xvfb-run -a)";
        }
        // The program finds its page and extension beside itself, so it runs from a folder of
        // its own; hard links keep that cheap (the folder lies on the build tree's file system).
        programDir_ = fs::path(ZV_E2E_WORK) / ("run-" + std::to_string(getpid()));
        fs::remove_all(programDir_);
        fs::create_directories(programDir_);
        Place(ZV_E2E_PROGRAM, programDir_ / "zv");
        Place(std::string(ZV_BIN_DIR) + "/zvbridge.so", programDir_ / "zvbridge.so");
    }
    void TearDown() override {
        if (!programDir_.empty() && !HasFailure()) {
            fs::remove_all(programDir_);
        }
    }

    static void Place(const fs::path& from, const fs::path& to) {
        std::error_code error;
        fs::create_hard_link(from, to, error);
        if (error) {
            fs::copy_file(from, to, fs::copy_options::overwrite_existing);
        }
    }

    // Installs a page as the program's page (viewer/viewer.html), with the test harness.
    void InstallPage(const std::string& html) {
        fs::create_directories(programDir_ / "viewer");
        std::ofstream(programDir_ / "viewer/viewer.html") << html;
        std::ofstream(programDir_ / "viewer/harness.js") << PageSource("harness.js");
    }

    Outcome Run(const std::vector<std::string>& args = {},
                std::map<std::string, std::string> env = {}) {
        const std::string log = home_.root() + "/page.log";
        const std::string messages = home_.root() + "/messages.log";
        env.insert({{"HOME", home_.home()},
                    {"XDG_CONFIG_HOME", home_.home() + "/.config"},
                    {"XDG_RUNTIME_DIR", home_.root() + "/run"},
                    {"ZV_MACHINE_CONFIG_DIR", home_.root() + "/etc"},
                    {"ZV_TEST_HOOKS", log},
                    {"ZV_TEST_MESSAGE_LOG", messages}});
        fs::create_directories(home_.root() + "/run");
        std::vector<std::string> argv = {(programDir_ / "zv").string()};
        argv.insert(argv.end(), args.begin(), args.end());
        testing::ChildProcess zv(argv, env);
        Outcome outcome;
        outcome.exitCode = zv.Wait(std::chrono::seconds(20));
        outcome.log = Lines(testing::ReadFile(log));
        outcome.messages = Lines(testing::ReadFile(messages));
        outcome.standardError = zv.StandardError();
        return outcome;
    }

    testing::TempHome home_;
    fs::path programDir_;
};

inline std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) {
        text += l + "\n";
    }
    return text;
}

/// The number of "ok ..." lines the page's checks logged; every "FAIL ..." line fails the test.
inline int PassedChecks(const std::vector<std::string>& log) {
    int passed = 0;
    for (const std::string& line : log) {
        EXPECT_EQ(line.rfind("FAIL", 0), std::string::npos) << line;
        passed += line.rfind("ok ", 0) == 0 ? 1 : 0;
    }
    return passed;
}

inline bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace e2e
}  // namespace zv
