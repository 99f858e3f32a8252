// Runs the real program with a private home folder and no display.
#include <gtest/gtest.h>
#include <signal.h>

#include <future>

#include "pipe/pipe_header.h"
#include "pipe/y_pipe.h"
#include "testing/child_process.h"
#include "testing/temp_dir.h"

namespace zv {
namespace {

// ZV_BIN_DIR is given at build time, so the test runs the program binary built alongside it.
const std::string kProgram = std::string(ZV_BIN_DIR) + "/zv";

class ZvProgramTest : public ::testing::Test {
protected:
    // Every folder the program reads or writes points into home_, and both display variables are
    // empty so the child starts with no display.
    std::map<std::string, std::string> Env() const {
        return {{"HOME", home_.home()},
                {"XDG_CONFIG_HOME", home_.home() + "/.config"},
                {"XDG_RUNTIME_DIR", home_.root() + "/run"},
                {"ZV_MACHINE_CONFIG_DIR", home_.root() + "/etc"},
                {"DISPLAY", ""},
                {"WAYLAND_DISPLAY", ""}};
    }
    testing::TempHome home_;
};

TEST_F(ZvProgramTest, AutorunSwitchesAndFirstStartSettings) {
    // "-autorun" writes the autostart entry and, as the first start in this home, the default
    // settings file; it reports success on standard error and exits 0.
    testing::ChildProcess autorun({kProgram, "-autorun"}, Env());
    ASSERT_EQ(autorun.Wait(), 0);
    EXPECT_NE(autorun.StandardError().find("设置自动启动成功"), std::string::npos)
        << autorun.StandardError();
    const std::string entry = home_.home() + "/.config/autostart/泽维办公.desktop";
    // The entry must run the absolute program path with "-h", on a line of its own.
    EXPECT_NE(testing::ReadFile(entry).find("\nExec=" + kProgram + " -h\n"), std::string::npos)
        << testing::ReadFile(entry);
    // The whole file must match: savedir is the home's Downloads folder with a trailing slash, and
    // the ports default to 8686.
    EXPECT_EQ(testing::ReadFile(home_.home() + "/.config/zv/data/config.ini"),
              "[client]\nclientport=8686\nHotKey=81\nNoTray=0\n"
              "[server]\nautorecv=1\nlongesttime=10\nserverport=8686\nsavedir=" +
                  home_.home() + "/Downloads/\n[dll]\nisAnswer=1\n[current]\nDirTimeType=0\n");

    // The slash form of the switch is accepted too; it removes the entry, which ReadFile then
    // reports as "<missing>".
    testing::ChildProcess noAutorun({kProgram, "/noautorun"}, Env());
    ASSERT_EQ(noAutorun.Wait(), 0);
    EXPECT_NE(noAutorun.StandardError().find("取消了泽维自动启动"), std::string::npos);
    EXPECT_EQ(testing::ReadFile(entry), "<missing>");
}

TEST_F(ZvProgramTest, ForwardsItsCommandLineBeforeItEnds) {
    pipe::YPipe server;
    // The test holds the send pipe name first, so the started program finds a running copy and
    // forwards to it instead of opening a window.
    ASSERT_TRUE(server.CreateServer("zv2_pipe_send", 1024, 1024));
    auto received = std::async(std::launch::async, [&] {
        std::string bytes(256, '\0');
        server.WaitForClient();
        bytes.resize(server.Read(bytes.data(), bytes.size(), true));
        return bytes;
    });
    testing::ChildProcess zv({kProgram, "/tmp/a file.txt"}, Env());
    // The wait is bounded, so a program that never connects fails the test instead of blocking it.
    ASSERT_EQ(received.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    const std::string bytes = received.get();
    const auto header = pipe::PipeHeader::Decode(bytes);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->command, pipe::kCommandSendFiles);
    // The single path arrives with its space intact and followed by "|".
    EXPECT_EQ(bytes.substr(pipe::PipeHeader::kSize), "/tmp/a file.txt|");

    // The running copy took the path: this start ends.
    EXPECT_EQ(zv.Wait(), 0);
}

TEST_F(ZvProgramTest, RegistrationSwitchesWriteAndRemoveTheClasses) {
    struct Case {
        const char* reg;
        const char* unreg;
        std::string file;
        std::string classesKey;
    };
    // The per-user switches write under the user's config folder with current-user keys; the
    // machine switches write into ZV_MACHINE_CONFIG_DIR with local-machine keys.
    const Case cases[] = {
        {"-RegServerPerUser", "-UnregServerPerUser", home_.home() + "/.config/zv/registry.reg",
         "[HKEY_CURRENT_USER\\Software\\Classes"},
        {"/RegServer", "/UnregServer", home_.root() + "/etc/registry.reg",
         "[HKEY_LOCAL_MACHINE\\Software\\Classes"},
    };
    for (const Case& c : cases) {
        testing::ChildProcess reg({kProgram, c.reg}, Env());
        ASSERT_EQ(reg.Wait(), 0) << reg.StandardError();
        const std::string text = testing::ReadFile(c.file);
        for (const char* progId : {"zv2.NetLayer", "zv2.Connection", "zv2.HostInfo", "zv2.YSysTray",
                                   "zv2.XML", "zv2.YXmlHttp"}) {
            // Each class needs both its version-independent CurVer key and its ".1" key.
            EXPECT_NE(text.find(c.classesKey + "\\" + progId + "\\CurVer]"), std::string::npos)
                << progId;
            EXPECT_NE(text.find(c.classesKey + "\\" + progId + ".1]"), std::string::npos) << progId;
        }
        // The program's own path must appear as a default value.
        EXPECT_NE(text.find("@=\"" + kProgram + "\""), std::string::npos) << "LocalServer32";

        testing::ChildProcess unreg({kProgram, c.unreg}, Env());
        ASSERT_EQ(unreg.Wait(), 0);
        const std::string after = testing::ReadFile(c.file);
        // Unregistering removes every "zv2." key but leaves the Classes CLSID key in the file.
        EXPECT_EQ(after.find("zv2."), std::string::npos) << after;
        EXPECT_NE(after.find(c.classesKey + "\\CLSID]"), std::string::npos) << after;
    }
}

}  // namespace
}  // namespace zv
