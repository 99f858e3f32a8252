// The update check: its URL, and every reply form's progress code, status text and installer
// start, with the server and the download stood in for.
#include <gtest/gtest.h>

#include "testing/temp_dir.h"
#include "update/update_check.h"

namespace zv::update {
namespace {

// Each field of this query shows up in a known place in the check URL, so every case below that
// copies and changes it can be traced to one field.
CheckQuery Query() {
    CheckQuery q;
    q.server = "http://up.example";
    q.is64 = true;
    q.osCode = 13;
    q.edition = 2;
    q.addresses = "192.168.1.5;10.0.0.2";
    q.version = "2.0";
    q.machineId = "123456";
    q.tick = 987654;
    return q;
}

TEST(UpdateCheckUrl, CarriesEveryField) {
    CheckQuery withSecond = Query();
    withSecond.secondId = "WD-X1";
    withSecond.u = "u1";
    withSecond.w = "w1";
    CheckQuery plain32 = Query();
    plain32.is64 = false;
    plain32.edition = 1;
    // In the built form, sc is the is64 digit followed by osCode (113 for 64-bit with code 13, 013
    // for 32-bit), t is the edition, and g is machineId, with "__" and secondId added when set;
    // the bare tick ends the query. The given-URL form adds t=1, v, u, w and _d=tick, but a URL
    // that already holds a '?' comes back unchanged.
    const struct {
        std::string url;
        std::string expected;
    } cases[] = {
        {BuildCheckUrl(Query()),
         "http://up.example/update/u.php?sc=113&t=2&i=192.168.1.5;10.0.0.2&v=2.0&u=&w=&g=123456&"
         "987654"},
        {BuildCheckUrl(withSecond),
         "http://up.example/update/u.php?sc=113&t=2&i=192.168.1.5;10.0.0.2&v=2.0&u=u1&w=w1&g="
         "123456__WD-X1&987654"},
        {BuildCheckUrl(plain32),
         "http://up.example/update/u.php?sc=013&t=1&i=192.168.1.5;10.0.0.2&v=2.0&u=&w=&g=123456&"
         "987654"},
        {BuildGivenCheckUrl("http://a/check", withSecond),
         "http://a/check?t=1&v=2.0&u=u1&w=w1&_d=987654"},
        {BuildGivenCheckUrl("http://a/check?x=1", Query()), "http://a/check?x=1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.url, c.expected);
    }
}

// A check whose server answers `reply` and whose download reports progress and succeeds
// (or fails as told).
struct FakeServer {
    std::string reply;
    bool fetchFails = false;
    bool downloadFails = false;
    std::vector<std::string> downloaded{};
    std::vector<std::string> started{};
    std::vector<float> seen{};  // progress values the download saw

    // The callbacks capture this server by pointer, so the server must outlive the returned
    // environment, and its flags take effect whenever the check calls them.
    CheckEnvironment Environment(const std::string& dataDir) {
        CheckEnvironment env;
        env.dataDirectory = dataDir;
        env.welcomeLine = "welcome";
        env.fetch = [this](const std::string&) -> std::optional<std::string> {
            if (fetchFails) {
                return std::nullopt;
            }
            return reply;
        };
        env.download = [this](const std::string& url, const std::string& path,
                              net::ProgressSink& sink) {
            downloaded.push_back(url);
            // Relies on the check passing its own UpdateState to download as the progress sink, so
            // the progress it stores can be read back here.
            auto& update = static_cast<UpdateState&>(sink);
            sink.OnProgress(0, 200, 4, {});
            // 50 of 200 bytes: the check is expected to store 50 / 200 * 100 = 25, the single
            // value every downloading case compares against.
            sink.OnProgress(50, 200, 5, {});
            seen.push_back(update.progress.load());
            if (downloadFails) {
                return 1;
            }
            // On success a package is written at the path the check chose, which the installer
            // assertions expect to be setup.deb in the data folder.
            testing::WriteFile(path, "package");
            return 0;
        };
        env.runInstaller = [this](const std::string& path) { started.push_back(path); };
        return env;
    }
};

TEST(UpdateCheck, EveryReplyFormEndsInItsProgressCodeAndStatus) {
    struct Case {
        std::string reply;
        int state;
        float progress;
        std::string status;
        bool downloads;
        bool starts;
        bool fetchFails = false;
        bool downloadFails = false;
    };
    const std::vector<Case> cases = {
        {"OK", 0, kProgressFinished, "本次获取失败", false, false},
        {"OKhttp://x", 0, kProgressFinished, "http://x", false, false},
        {"OK http://x/", 0, kProgressFinished, " http://x/", false, false},
        {"no address here", 0, kProgressFinished, "本次获取失败", false, false},
        {"", 0, kProgressFinished, "本次获取失败", false, false},
        {"E2.1 ftp://x/setup.deb http://", 0, kProgressFinished, "本次获取失败", false, false},
        {"\xFF\xFE http://x/s.deb", 0, kProgressFinished, "本次获取失败", false, false},
        {"2-1 http://x/\xCD\xEA.deb", 0, kProgressFinished, "本次获取失败", false, false},
        {"2W1 http://x/s.deb", 0, kProgressWaiting, "有新版本,等待客户指令", false, false},
        {"W2.1 http://x/s.deb", 0, kProgressWaiting, "有新版本,等待客户指令", false, false},
        {"2W1 http://x/s.deb", -3, kProgressStarted, "下载升级文件成功", true, true},
        {"2-1 http://x/s.deb", 0, kProgressStarted, "下载升级文件成功", true, true},
        {"2E1 http://x/s.deb", 0, kProgressStarted, "下载升级文件成功", true, true},
        {"2.1 http://x/s.deb", 0, kProgressDownloaded, "下载升级文件成功", true, false},
        {"2.1 http://x/s.deb", -3, kProgressStarted, "下载升级文件成功", true, true},
        {"2.1 http://x/s.deb\r\n", 0, kProgressDownloaded, "下载升级文件成功", true, false},
        {"2.1 http://x/s.deb", 0, kProgressFailed, "升级失败2.0", true, false, false, true},
        {"2.1 http://x/s.deb", 0, kProgressFailed, "welcome", false, false, true},
        {"2.1 http://", 0, 7, "下载升级文件不成功", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply + " state " + std::to_string(c.state));
        testing::TempDir data;
        // Aggregate initialisation fills reply, fetchFails and downloadFails in declaration order.
        FakeServer server{c.reply, c.fetchFails, c.downloadFails};
        UpdateState update;
        update.SetVersion("2.0");
        update.SetUrl("http://up.example/update/u.php?x");
        update.state = c.state;
        // A sentinel the check is expected to overwrite; only the last case expects it to stay.
        update.progress = 7;
        // The data folder is passed with a trailing slash, so the installer path compared below is
        // that folder plus setup.deb, whatever file name the reply's URL carried.
        RunUpdateCheck(update, server.Environment(data.path() + "/"));
        EXPECT_EQ(update.progress.load(), c.progress);
        EXPECT_EQ(update.Status(), c.status);
        EXPECT_EQ(server.downloaded.size(), c.downloads ? 1u : 0u);
        if (c.downloads) {
            EXPECT_EQ(server.downloaded[0], "http://x/s.deb");
            EXPECT_EQ(server.seen, std::vector<float>{25.0f});
        }
        EXPECT_EQ(server.started.size(), c.starts ? 1u : 0u);
        if (c.starts) {
            EXPECT_EQ(server.started[0], data.path() + "/setup.deb");
        }
    }
}

TEST(UpdateCheck, ReportShowsThePercentOrTheFinishedText) {
    UpdateState update;
    update.SetStatus("新版 升级文件下载中.");
    update.progress = 42.5f;
    // Report prints progress with two decimals, then " % " and the status; the finished code alone
    // prints as a bare -1 joined to the status, while the waiting code keeps the percent form.
    EXPECT_EQ(update.Report(), "42.50 % 新版 升级文件下载中.");
    update.SetStatus("已经是最新版本，不需要升级");
    update.progress = kProgressFinished;
    EXPECT_EQ(update.Report(), "-1已经是最新版本，不需要升级");
    update.progress = kProgressWaiting;
    update.SetStatus("有新版本,等待客户指令");
    EXPECT_EQ(update.Report(), "-3.00 % 有新版本,等待客户指令");
}

TEST(UpdateCheck, EmptyReplyReadsNoStaleReplyFile) {
    // The check clears the data folder's reply file before it asks, so an empty answer cannot
    // fall back on a reply left from an earlier run.
    testing::TempDir data;
    // A leftover reply that would lead to a download and installer start if the check read it in
    // place of the empty answer.
    testing::WriteFile(data / "update.txt", "2-1 http://x/s.deb");
    FakeServer server{""};
    UpdateState update;
    update.SetUrl("http://up.example/u");
    RunUpdateCheck(update, server.Environment(data.path() + "/"));
    EXPECT_EQ(update.Status(), "本次获取失败");
    EXPECT_TRUE(server.started.empty());
}

}  // namespace
}  // namespace zv::update
