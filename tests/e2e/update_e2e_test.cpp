// The update from end to end on a test copy of the program folder: the check finds a newer
// version and waits for the user, the installer package is downloaded and handed to the
// package installer (on record, never run), the update archive is fetched, UpdateSelfZip
// starts a copy of the program with "-z", and that copy, run for real, installs the archive
// into the test copy and restarts the program there (the restart on record).
#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "fixtures/office_server.h"
#include "script/host_info.h"
#include "testing/child_process.h"
#include "testing/recording_runner.h"
#include "testing/temp_dir.h"

namespace zv::script {
namespace {

using namespace std::chrono_literals;

std::string ZipOf(const std::string& path,
                  const std::vector<std::pair<std::string, std::string>>& entries) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    for (const auto& [name, data] : entries) {
        zip_fileinfo info{};
        zipOpenNewFileInZip4_64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                Z_DEFAULT_STRATEGY, nullptr, 0, 0, 0x800, 0);
        zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    return testing::ReadFile(path);
}

// The progress code of an Update("-1") report: the number in front.
float CodeOf(const std::string& report) {
    return report.rfind("-1", 0) == 0 && report.find(" % ") == std::string::npos
               ? -1.0f
               : std::stof(report.substr(0, report.find(' ')));
}

TEST(UpdateEndToEnd, CheckDownloadAndArchiveInstallIntoACopyOfTheProgram) {
    testing::TempHome home;
    testing::TempDir dir;
    const std::string app = dir / "app/";
    std::filesystem::create_directories(app + "viewer");
    std::filesystem::copy_file(ZV_E2E_PROGRAM, app + "zv");
    testing::WriteFile(app + "viewer/index.html", "old page 2.0");
    testing::WriteFile(app + "viewer/retired.js", "gone after the update");

    testing::RecordingRunner runner;
    settings::CFtsOption options(settings::Environment{app + "zv", home.home() + "/.config",
                                                       home.home() + "/Downloads/", 13});
    testing::OfficeServer server(dir / "stored.bin");
    server.PutFile("setup.deb", "the debian package");
    server.PutFile("zv-2.1.zip", ZipOf(dir / "built.zip", {{"viewer/index.html", "new page 2.1"},
                                                           {"viewer/version.txt", "2.1"}}));
    server.SetUpdateReply("2W1 " + server.Url("/files/setup.deb"));
    auto host = std::make_shared<CHostInfo>(options);
    auto call = [&](const char* name, std::vector<Variant> args) {
        InvokeResult r = host->InvokeByName(name, InvokeKind::Method, std::move(args));
        EXPECT_TRUE(r.ok()) << name;
        return r.ok() ? r.value() : Variant();
    };
    auto report = [&] { return call("Update", {Variant::String("-1")}).TextValue(); };
    std::vector<std::string> reports;
    auto waitFor = [&](float code) {
        const auto until = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < until) {
            const std::string r = report();
            if (reports.empty() || reports.back() != r) {
                reports.push_back(r);
            }
            if (!r.empty() && CodeOf(r) == code) {
                return true;
            }
            std::this_thread::sleep_for(5ms);
        }
        return false;
    };

    EXPECT_EQ(report(), "");  // no check yet
    call("Update", {Variant::String("2.0"), Variant::String(server.Url("/update/u.php"))});
    ASSERT_TRUE(waitFor(-3)) << ::testing::PrintToString(reports);
    EXPECT_EQ(reports.back(), "-3.00 % 有新版本,等待客户指令");
    call("Update", {Variant::String("-3")});
    ASSERT_TRUE(waitFor(-5)) << ::testing::PrintToString(reports);
    EXPECT_EQ(reports.back(), "-5.00 % 下载升级文件成功");
    // The codes in order: 0 while asking, waiting (-3); after "-3" asking again, download
    // percents rising, then started (-5).
    std::vector<float> codes;
    for (const std::string& r : reports) {
        if (!r.empty()) {
            codes.push_back(CodeOf(r));
        }
    }
    const auto waiting = std::find(codes.begin(), codes.end(), -3.0f);
    ASSERT_NE(waiting, codes.end());
    EXPECT_TRUE(std::all_of(codes.begin(), waiting, [](float c) { return c == 0; }))
        << ::testing::PrintToString(reports);
    codes.erase(codes.begin(), waiting);
    ASSERT_GE(codes.size(), 2u);
    EXPECT_EQ(codes.front(), -3.0f);
    EXPECT_EQ(codes.back(), -5.0f);
    for (size_t i = 1; i + 1 < codes.size(); ++i) {
        EXPECT_GE(codes[i], 0.0f);
        EXPECT_LE(codes[i], 100.0f);
        if (i > 1) {
            EXPECT_GE(codes[i], codes[i - 1]);
        }
    }
    const auto requests = server.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front().target.rfind("/update/u.php?t=1&v=2.0&u=&w=&_d=", 0), 0u);

    const std::string installer = options.dataDirectory + "setup.deb";
    EXPECT_EQ(testing::ReadFile(installer), "the debian package");
    auto runs = runner.runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].file, "apt-get");
    EXPECT_EQ(runs[0].parameters, "install -y \"" + installer + "\"");
    EXPECT_EQ(runs[0].verb, "runas");

    // The page fetches the archive and hands it over.
    const std::string archive = dir / "zv-2.1.zip";
    EXPECT_EQ(call("DownLoadFile",
                   {Variant::String(server.Url("/files/zv-2.1.zip")), Variant::String(archive)}),
              Variant::Boolean(true));
    EXPECT_EQ(call("UpdateSelfZip", {Variant::String(archive)}), Variant::Boolean(true));
    runs = runner.runs();
    ASSERT_EQ(runs.size(), 2u);
    const std::string copy = options.saveDirectory + "zurerire";
    EXPECT_EQ(runs[1].file, copy);
    EXPECT_EQ(runs[1].verb, "runas");
    EXPECT_EQ(runs[1].parameters, "-z \"" + archive + "\" \"" + app + "\"");
    EXPECT_TRUE(testing::SameFileContent(copy, app + "zv"));

    // The copy does its job for real (without elevation), with program starts on record.
    const std::string runLog = dir / "runs.log";
    testing::ChildProcess installRun({copy, "-z", archive, app},
                                     {{"HOME", home.home()},
                                      {"XDG_CONFIG_HOME", home.home() + "/.config"},
                                      {"ZV_TEST_RUN_LOG", runLog},
                                      {"ZV_TEST_MESSAGE_LOG", dir / "messages.log"}});
    EXPECT_EQ(installRun.Wait(), 0) << installRun.StandardError();
    EXPECT_EQ(testing::ReadFile(app + "viewer/index.html"), "new page 2.1");
    EXPECT_EQ(testing::ReadFile(app + "viewer/version.txt"), "2.1");
    EXPECT_FALSE(std::filesystem::exists(app + "viewer/retired.js"));
    EXPECT_FALSE(std::filesystem::exists(dir / "messages.log"));
    // Started with a show mode (not hidden): the new program starts without "-h".
    EXPECT_EQ(testing::ReadFile(runLog), app + "zv\t\t\n");
}

}  // namespace
}  // namespace zv::script
