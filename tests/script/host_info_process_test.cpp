// IHostInfo's program starts and the start-at-login entry.
#include "host_info_fixture.h"
#include "platform/autorun.h"
#include "settings/autorun_command.h"

namespace zv::script {
namespace {

using HostInfoProcessTest = HostInfoFixture;

// Each case passes a flag as the second argument and checks the recorded run request. Long 1
// maximizes, 2 waits and returns the fixture runner's exit code 7, and 7 does both and adds the
// runas verb. A missing flag or a Short hides the window without waiting.
TEST_F(HostInfoProcessTest, RunProcessFlags) {
    const struct {
        Variant flag;
        int show;
        bool wait;
        const char* verb;
        Variant result;
    } cases[] = {
        {Variant::Missing(), platform::kShowHide, false, "", Variant()},
        {Variant::Long(1), platform::kShowMaximized, false, "", Variant()},
        {Variant::Long(2), platform::kShowHide, true, "", Variant::Long(7)},
        {Variant::Long(7), platform::kShowMaximized, true, "runas", Variant::Long(7)},
        // Only VT_I4 counts.
        {Variant::Short(7), platform::kShowHide, false, "", Variant()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag.Describe());
        // Comparing the counts before and after shows that each call records exactly one run.
        const size_t before = runner_.runs().size();
        EXPECT_EQ(Call("RunProcess",
                       {Variant::String("/bin/tool"), c.flag, Variant::String("-a \"b c\"")}),
                  c.result);
        ASSERT_EQ(runner_.runs().size(), before + 1);
        const platform::RunRequest run = runner_.runs().back();
        EXPECT_EQ(run.file, "/bin/tool");
        EXPECT_EQ(run.parameters, "-a \"b c\"");
        EXPECT_EQ(run.showCommand, c.show);
        EXPECT_EQ(run.wait, c.wait);
        EXPECT_EQ(run.verb, c.verb);
    }
    // A non-text vCmd passes no arguments.
    Call("RunProcess", {Variant::String("/bin/tool"), Variant::Long(0), Variant::Long(5)});
    // Long 5 given as the command text yields empty parameters.
    EXPECT_EQ(runner_.runs().back().parameters, "");
}

TEST_F(HostInfoProcessTest, RunProcessThatCannotStartGivesNothing) {
    testing::RecordingRunner failing(platform::RunResult{false, -1});
    // A start that reports failure gives an empty result even with the waiting flag 2, which
    // otherwise returns the exit code.
    EXPECT_TRUE(Call("RunProcess", {Variant::String("/no/such"), Variant::Long(2)}).IsEmpty());
}

TEST_F(HostInfoProcessTest, OpenPdfStartsTheViewerWithItsOptions) {
    // Without the viewer: false, nothing started.
    EXPECT_EQ(Call("OpenPdf", {Variant::String(""), Variant::Long(0)}), Variant::Boolean(false));
    EXPECT_EQ(Call("OpenPdf", {Variant::String("/d/a.pdf"), Variant::Long(0)}),
              Variant::Boolean(false));
    EXPECT_TRUE(runner_.runs().empty());

    const std::string viewer = home_.root() + "/dizaz";
    testing::WriteFile(viewer, "");
    // Once the file exists, an empty path returns true but still starts nothing.
    EXPECT_EQ(Call("OpenPdf", {Variant::String(""), Variant::Long(0)}), Variant::Boolean(true));
    EXPECT_TRUE(runner_.runs().empty());

    // A Long v2 acts as bit flags: 8 drops -QRBreadonly, 16 drops -QRBnoprint and 24 drops both.
    // The String "24" is not read as flags and keeps both. The path is quoted because it contains
    // a space.
    const struct {
        Variant v2;
        const char* parameters;
    } cases[] = {
        {Variant::Long(0),
         "-QRBnoopen -QRBreadonly -QRBnoprint -QRBtitle \"pdf view\" \"/d/a b.pdf\""},
        {Variant::Long(8), "-QRBnoopen -QRBnoprint -QRBtitle \"pdf view\" \"/d/a b.pdf\""},
        {Variant::Long(16), "-QRBnoopen -QRBreadonly -QRBtitle \"pdf view\" \"/d/a b.pdf\""},
        {Variant::Long(24), "-QRBnoopen -QRBtitle \"pdf view\" \"/d/a b.pdf\""},
        {Variant::String("24"),
         "-QRBnoopen -QRBreadonly -QRBnoprint -QRBtitle \"pdf view\" \"/d/a b.pdf\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v2.Describe());
        EXPECT_EQ(Call("OpenPdf", {Variant::String("/d/a b.pdf"), c.v2}), Variant::Boolean(true));
        const platform::RunRequest run = runner_.runs().back();
        EXPECT_EQ(run.file, viewer);
        EXPECT_EQ(run.parameters, c.parameters);
        EXPECT_EQ(run.showCommand, platform::kShowNormal);
        EXPECT_FALSE(run.wait);
    }
    // OpenWindow returns empty and records no run, so the count still equals the number of cases.
    EXPECT_TRUE(Call("OpenWindow", {Variant::String("http://127.0.0.1:9/")}).IsEmpty());
    EXPECT_EQ(runner_.runs().size(), std::size(cases));
}

TEST_F(HostInfoProcessTest, SetAutoRunWritesQueriesAndRemovesTheEntry) {
    const std::string command = settings::AutorunCommand(options_);
    // With no argument, or a non-Bool one such as Long 1, the call only queries: false before the
    // entry exists, true after. Bool true writes the command from AutorunCommand, and Bool false
    // removes it. The String "x" gives false.
    EXPECT_EQ(Call("SetAutoRun"), Variant::Boolean(false));  // query only
    EXPECT_EQ(Call("SetAutoRun", {Variant::Boolean(true)}), Variant::Boolean(true));
    EXPECT_EQ(platform::autorun::Read("vozida"), command);
    EXPECT_EQ(Call("SetAutoRun", {Variant::Long(1)}), Variant::Boolean(true));  // query only
    EXPECT_EQ(Call("SetAutoRun", {Variant::Boolean(false)}), Variant::Boolean(true));
    EXPECT_FALSE(platform::autorun::Read("vozida"));
    EXPECT_EQ(Call("SetAutoRun", {Variant::String("x")}), Variant::Boolean(false));
    // When the entry can be written, no message is shown and no program is started.
    EXPECT_TRUE(messages_.shown().empty());
    EXPECT_TRUE(runner_.runs().empty());
}

TEST_F(HostInfoProcessTest, SetAutoRunFallsBackToTheInstaller) {
    // A file where the autostart folder should be: the entry cannot be written.
    testing::WriteFile(home_.home() + "/.config/autostart", "");
    EXPECT_EQ(Call("SetAutoRun", {Variant::Boolean(true)}), Variant::Boolean(false));
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].text, "功能模块缺失,建议使用泽维助手下载缺失模块");
    EXPECT_EQ(messages_.shown()[0].caption, "提示");
    EXPECT_TRUE(runner_.runs().empty());

    // Once the installer exists, the failed write starts it with -aa, shown normally and waited
    // on, and no further message appears.
    const std::string installer = home_.root() + "/vizezarar";
    testing::WriteFile(installer, "");
    Call("SetAutoRun", {Variant::Boolean(true)});
    ASSERT_EQ(runner_.runs().size(), 1u);
    EXPECT_EQ(runner_.runs()[0].file, installer);
    EXPECT_EQ(runner_.runs()[0].parameters, "-aa");
    EXPECT_EQ(runner_.runs()[0].showCommand, platform::kShowNormal);
    EXPECT_TRUE(runner_.runs()[0].wait);
    EXPECT_EQ(messages_.shown().size(), 1u);
}

}  // namespace
}  // namespace zv::script
