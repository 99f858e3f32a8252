// The page's members for the office server and the update, against the fixture server:
// UpLoadToWeb and DownFromWeb with their records, DownLoadFile, DeleteSelf.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "base/product.h"
#include "fixtures/office_server.h"
#include "script/host_info.h"
#include "script/net_layer.h"
#include "testing/recording_runner.h"
#include "testing/temp_dir.h"

namespace zv::script {
namespace {

using namespace std::chrono_literals;

// Calls a member by name. A failed invoke is recorded as a test failure tagged with the member
// name and yields an empty Variant, so the caller can go on without checking the result.
Variant Invoke(const DispatchPtr& object, const char* name, std::vector<Variant> args,
               InvokeKind kind = InvokeKind::Method) {
    InvokeResult r = object->InvokeByName(name, kind, std::move(args));
    EXPECT_TRUE(r.ok()) << name;
    return r.ok() ? r.value() : Variant();
}

// A property read is an invoke of kind Get with no arguments.
Variant Get(const DispatchPtr& object, const char* name) {
    return Invoke(object, name, {}, InvokeKind::Get);
}

// Waits until the record's view says the transfer is over.
bool WaitOver(const DispatchPtr& view, std::chrono::seconds limit = 20s) {
    // Polls isOver every 10 ms until the deadline. A missing or non-numeric value counts as 0, so
    // the loop keeps waiting; false means the limit passed without the transfer ending.
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        if (Get(view, "isOver").ToLong().value_or(0) != 0) {
            return true;
        }
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

// Members are built in declaration order, so home_ exists before options_ reads its folders, and
// dir_ exists before server_ stores its received bytes there. Tests read runner_.runs() to see
// which programs the code under test started.
class WebMembersTest : public ::testing::Test {
protected:
    // The settings, the net layer and the host object are all built from the same environment, so
    // they share the program, data and save folders.
    WebMembersTest()
        : options_(settings::Environment{home_.root() + "/zv", home_.home() + "/.config",
                                         home_.home() + "/Downloads/", 13}),
          net_(std::make_shared<CNetLayer>(options_)),
          host_(std::make_shared<CHostInfo>(options_)) {}

    // Passes the upload address, the file path and the text "a=1", with span as the fifth argument
    // and Missing in the other slots. Returns the record's view object, or null when the call did
    // not return an object, for example when the upload is refused at once.
    DispatchPtr Upload(const std::string& path, Variant span = Variant::Missing()) {
        Variant v = Invoke(net_, "UpLoadToWeb",
                           {Variant::String(server_.Url("/upload")), Variant::String(path),
                            Variant::String("a=1"), Variant::Missing(), span, Variant::Missing()});
        return v.type() == VT_DISPATCH ? v.ObjectValue() : nullptr;
    }

    testing::TempHome home_;
    testing::RecordingRunner runner_;
    settings::CFtsOption options_;
    testing::TempDir dir_;
    testing::OfficeServer server_{dir_ / "stored.bin"};
    std::shared_ptr<CNetLayer> net_;
    std::shared_ptr<CHostInfo> host_;
};

TEST_F(WebMembersTest, UploadRecordShowsTheServerPeerAndTheOutcome) {
    const std::string source = dir_ / "a.bin";
    testing::WriteFile(source, std::string(100000, 'q'));
    // A file that does not exist and /dev/null are both refused at once with false, so no record
    // object is returned for them.
    EXPECT_EQ(Invoke(net_, "UpLoadToWeb",
                     {Variant::String(server_.Url("/upload")), Variant::String(dir_ / "none"),
                      Variant::String("")}),
              Variant::Boolean(false));
    EXPECT_EQ(Invoke(net_, "UpLoadToWeb",
                     {Variant::String(server_.Url("/upload")), Variant::String("/dev/null"),
                      Variant::String("")}),
              Variant::Boolean(false));

    // A folder is taken and ends with the open failure.
    DispatchPtr folder = Upload(dir_.path());
    // A folder, by contrast, is accepted and only fails once the transfer runs, with the
    // open-failure text.
    ASSERT_TRUE(folder);
    ASSERT_TRUE(WaitOver(folder));
    EXPECT_EQ(Get(folder, "isError"), Variant::Long(1));
    EXPECT_EQ(Get(folder, "sError"), Variant::String("文件无法打开,请检查是否正在使用中"));

    // nSpanSize 64 (an integer) gives 64 KiB chunks; as a float it is ignored (16 KiB).
    const struct {
        Variant span;
        size_t chunks;
    } cases[] = {{Variant::Long(64), 2}, {Variant::Double(64.0), 7}};
    // Worked counts for the 100000-byte source: 64 KiB chunks (65536) take 2 requests, and 16 KiB
    // chunks (16384) take ceil(100000/16384) = 7. before holds the server's request total so each
    // round counts only its own requests.
    size_t before = 0;
    for (const auto& c : cases) {
        // Emptying the stored file first makes the content comparison at the end of the round
        // apply to this upload alone.
        std::filesystem::resize_file(dir_ / "stored.bin", 0);
        DispatchPtr view = Upload(source, c.span);
        ASSERT_TRUE(view);
        ASSERT_TRUE(WaitOver(view));
        EXPECT_EQ(Get(view, "type"), Variant::Long(2));
        // The record reports this peer text as it stands.
        EXPECT_EQ(Get(view, "IPAddress"), Variant::String("DiraZur"));
        EXPECT_EQ(Get(view, "FileTitle"), Variant::String(source));
        EXPECT_EQ(Get(view, "isError"), Variant::Long(0));
        EXPECT_EQ(Get(view, "sError"), Variant::String("上传完成"));
        EXPECT_EQ(Get(view, "Percent").ToDouble(), 100.0);
        // The chunk count is the number of requests the server received during this round.
        EXPECT_EQ(server_.Requests().size() - before, c.chunks);
        before = server_.Requests().size();
        EXPECT_TRUE(testing::SameFileContent(source, dir_ / "stored.bin"));
    }
}

TEST_F(WebMembersTest, CancelFromThePageEndsTheUploadWithItsText) {
    const std::string source = dir_ / "slow.bin";
    testing::WriteFile(source, std::string(2 * 1024 * 1024, 'c'));
    // A 2 MiB file with answers delayed by 200 ms keeps the upload running long enough to be
    // stopped part way.
    server_.DelayAnswers(200ms);
    DispatchPtr view = Upload(source);
    ASSERT_TRUE(view);
    // Waits until some bytes have been sent, so Stop reaches a transfer that is already moving
    // rather than one still starting.
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (Get(view, "CompleteSize").ToDouble().value_or(0) == 0 &&
           std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(10ms);
    }
    // Stop returns 1. The record then ends in error with the cancel text, below 100 percent, and
    // with an empty EndTime.
    EXPECT_EQ(Invoke(view, "Stop", {}), Variant::Long(1));
    ASSERT_TRUE(WaitOver(view));
    EXPECT_EQ(Get(view, "isError"), Variant::Long(1));
    EXPECT_EQ(Get(view, "sError"), Variant::String("用户取消"));
    EXPECT_LT(Get(view, "Percent").ToDouble().value_or(100), 100.0);
    EXPECT_EQ(Get(view, "EndTime"), Variant::String(""));
}

TEST_F(WebMembersTest, DownloadPlacesTheFileAndActsOnIt) {
    server_.PutFile("r.txt", "report");
    server_.PutFile("setup.exe", "program");
    std::filesystem::create_directories(options_.programDirectory);
    // The program folder is created, but this viewer file is never written, so the viewer program
    // is absent throughout the test.
    const std::string viewer = options_.programDirectory + "dizaz";
    auto down = [&](const std::string& file, const std::string& savePath, Variant fun,
                    Variant p1 = Variant::Missing()) {
        return Invoke(
            net_, "DownFromWeb",
            {Variant::String(server_.Url("/files/" + file)), Variant::String(savePath), fun, p1});
    };
    // Refused at once: no fun; "open" on a program; the viewer asked for but missing.
    EXPECT_EQ(down("r.txt", dir_ / "x.txt", Variant::Missing()), Variant::Boolean(false));
    // fun 3 on a program file is refused, and fun 2 is refused because the viewer is absent; both
    // return false without a record.
    EXPECT_EQ(down("setup.exe", dir_ / "s.exe", Variant::Long(3)), Variant::Boolean(false));
    EXPECT_EQ(down("r.txt", dir_ / "y.txt", Variant::Long(2)), Variant::Boolean(false));

    const std::string saveFolder = options_.saveDirectory;
    // A save path beginning with a backslash is placed below the save folder, with its backslashes
    // turned into slashes. fun 1 starts nothing, fun 3 opens the saved file with the verb "open",
    // and fun -8 and -1 start the viewer on it, -1 adding -QRBreadonly.
    const struct {
        const char* what;
        std::string savePath;
        int fun;
        std::string target;
        std::string program;     // what is started afterwards ("" = nothing)
        std::string parameters;  // with the viewer
    } cases[] = {
        {"below the save folder", "\\共享\\周报\\r.txt", 1, saveFolder + "共享/周报/r.txt", "", ""},
        {"opened", dir_ / "o/r.txt", 3, dir_ / "o/r.txt", dir_ / "o/r.txt", ""},
        {"in the viewer", dir_ / "v/r.txt", -8, dir_ / "v/r.txt", viewer,
         "-QRBnoopen -QRBnoprint -QRBtitle \"pdf view\" \"" + dir_ / "v/r.txt" + "\""},
        {"in the viewer, read-only", dir_ / "w/r.txt", -1, dir_ / "w/r.txt", viewer,
         "-QRBnoopen -QRBreadonly -QRBnoprint -QRBtitle \"pdf view\" \"" + dir_ / "w/r.txt" + "\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t runsBefore = runner_.runs().size();
        Variant v = down("r.txt", c.savePath, Variant::Long(c.fun), Variant::String("fp-1"));
        ASSERT_EQ(v.type(), VT_DISPATCH);
        DispatchPtr view = v.ObjectValue();
        ASSERT_TRUE(WaitOver(view));
        EXPECT_EQ(Get(view, "type"), Variant::Long(3));
        EXPECT_EQ(Get(view, "isError"), Variant::Long(0));
        EXPECT_EQ(Get(view, "FileMD5"), Variant::String("fp-1"));
        EXPECT_EQ(testing::ReadFile(c.target), "report");
        const auto runs = runner_.runs();
        // Exactly one program start is expected when the row names a program, and none otherwise.
        ASSERT_EQ(runs.size() - runsBefore, c.program.empty() ? 0u : 1u);
        if (!c.program.empty()) {
            EXPECT_EQ(runs.back().file, c.program);
            EXPECT_EQ(runs.back().parameters, c.parameters);
            // Only fun 3 uses a verb; the viewer is started with an empty verb.
            EXPECT_EQ(runs.back().verb, c.fun == 3 ? "open" : "");
        }
    }
}

TEST_F(WebMembersTest, DownLoadFileTriesTheSecondWayWhenTheFirstCannot) {
    server_.PutFile("r.txt", "report");
    // A permanent redirect is not followed by the resumable download; the plain one follows it.
    testing::TestWebServer moved([&](const testing::ReceivedRequest&) {
        // Every request to this server is answered with a permanent redirect to the real file on
        // the other server.
        testing::FixtureReply reply;
        reply.status = 301;
        reply.reason = "Moved Permanently";
        reply.headers.emplace_back("Location", server_.Url("/files/r.txt"));
        return reply;
    });
    // The direct address and the redirected one both succeed. A missing file and the /loop address
    // both give false, so following redirects does not go on forever.
    const struct {
        std::string url;
        bool ok;
    } cases[] = {
        {server_.Url("/files/r.txt"), true},
        {moved.Url("/r.txt"), true},
        {server_.Url("/files/none"), false},
        {server_.Url("/loop"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const std::string target = dir_ / "dl.txt";
        // Removing the target first keeps a file from an earlier row from passing a later one.
        std::filesystem::remove(target);
        EXPECT_EQ(Invoke(host_, "DownLoadFile", {Variant::String(c.url), Variant::String(target)}),
                  Variant::Boolean(c.ok));
        if (c.ok) {
            EXPECT_EQ(testing::ReadFile(target), "report");
        }
    }
}

TEST_F(WebMembersTest, UpdateChecksThatCannotBeReadEndWithoutInstalling) {
    // One update object serves the process: each check below reuses it.
    auto report = [&] { return Invoke(host_, "Update", {Variant::String("-1")}).TextValue(); };
    // Starts a check against version "2.0" and the given address, then polls the "-1" report every
    // 10 ms while it is empty or still holds the in-progress text, for at most 20 s.
    auto check = [&](const std::string& url) {
        Invoke(host_, "Update", {Variant::String("2.0"), Variant::String(url)});
        const auto until = std::chrono::steady_clock::now() + 20s;
        std::string r = report();
        while ((r.empty() || r.find("正在查询") != std::string::npos) &&
               std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(10ms);
            r = report();
        }
        return r;
    };
    // Checks that cannot read a reply at all end with this welcome report.
    const std::string welcome = "-2.00 % " + std::string(base::kUpdateWelcomeLine);
    // A megabyte of text is no reply.
    server_.SetUpdateReply(std::string(1024 * 1024, 'a') + " http://127.0.0.1/x.deb");
    EXPECT_EQ(check(server_.Url("/update/u.php")), welcome);
    // A check address that only redirects.
    EXPECT_EQ(check(server_.Url("/loop")), welcome);
    // An installer of another scheme, or bytes that are no text.
    server_.SetUpdateReply("2-1 ftp://127.0.0.1/setup.deb http://");
    // A reply whose installer uses another scheme, or whose address holds a byte that is not text,
    // ends with the failure report instead; no check in this group starts any program.
    EXPECT_EQ(check(server_.Url("/update/u.php")), "-1本次获取失败");
    server_.SetUpdateReply("2-1 http://127.0.0.1/\xFF.deb");
    EXPECT_EQ(check(server_.Url("/update/u.php")), "-1本次获取失败");
    EXPECT_TRUE(runner_.runs().empty());

    // "-2": the downloaded package goes to the package installer, elevated, not waited for.
    EXPECT_EQ(Invoke(host_, "Update", {Variant::String("-2")}), Variant::String(""));
    // "-2" returns an empty text and makes a single start: apt-get installing setup.deb from the
    // data folder, with the verb runas and wait false.
    const auto runs = runner_.runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].file, "apt-get");
    EXPECT_EQ(runs[0].parameters, "install -y \"" + options_.dataDirectory + "setup.deb\"");
    EXPECT_EQ(runs[0].verb, "runas");
    EXPECT_FALSE(runs[0].wait);
}

TEST_F(WebMembersTest, DeleteSelfStartsTheFirstRemovalHelperFound) {
    const std::string program = options_.programDirectory;
    const std::string data = options_.dataDirectory;
    std::filesystem::create_directories(program);
    std::filesystem::create_directories(data);
    // Candidates in order of preference: vizezarar in the program folder, vizezarar in the data
    // folder, uninstall, then vozida. Only uninstall goes without "-d", the vizezarar helpers go
    // without runas, and with no helper present nothing is started.
    const struct {
        std::vector<std::string> present;
        std::string file;
        std::string parameters;
        std::string verb;
    } cases[] = {
        {{program + "vizezarar", data + "vizezarar", program + "uninstall"},
         program + "vizezarar",
         "-d",
         ""},
        {{data + "vizezarar", program + "uninstall"}, data + "vizezarar", "-d", ""},
        {{program + "uninstall", program + "vozida"}, program + "uninstall", "", "runas"},
        {{program + "vozida"}, program + "vozida", "-d", "runas"},
        {{}, "", "", ""},
    };
    for (const auto& c : cases) {
        // All four candidates are removed first, so each row sees only its own files.
        for (const std::string& f : {program + "vizezarar", data + "vizezarar",
                                     program + "uninstall", program + "vozida"}) {
            std::filesystem::remove(f);
        }
        for (const std::string& f : c.present) {
            // Each present helper is a tiny shell script; only its presence matters to the choice.
            testing::WriteFile(f, "#!/bin/sh\n");
        }
        const size_t before = runner_.runs().size();
        Invoke(host_, "DeleteSelf", {});
        const auto runs = runner_.runs();
        ASSERT_EQ(runs.size() - before, c.file.empty() ? 0u : 1u) << c.file;
        if (!c.file.empty()) {
            EXPECT_EQ(runs.back().file, c.file);
            EXPECT_EQ(runs.back().parameters, c.parameters);
            EXPECT_EQ(runs.back().verb, c.verb);
            EXPECT_FALSE(runs.back().wait);
        }
    }
}

}  // namespace
}  // namespace zv::script
