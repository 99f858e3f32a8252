// IHostInfo's screen tool, screenshot and clipboard members, against a fake desktop.
#include <regex>

#include "host_info_fixture.h"
#include "platform/desktop_pictures.h"
#include "script/app_state.h"
#include "script/window_control.h"

namespace zv::script {
namespace {

using Log = std::vector<std::string>;

// A clipboard and screen whose contents the test sets; writes record the path.
class FakePictures final : public platform::DesktopPictures {
public:
    // Hands back the list the test put in files; the tests expect GetClipBoardFile to end each
    // entry with a bar, and to answer an empty text when the list is empty.
    std::vector<std::string> ClipboardFiles() override { return files; }
    bool ClipboardHasPicture() override { return hasPicture; }
    // Both save calls go through Write, which puts "clipboard" or "screen" into the file, so the
    // test can tell which source produced a returned path.
    bool SaveClipboardPicture(const std::string& path) override { return Write(path, "clipboard"); }
    bool SaveScreenPicture(const std::string& path) override { return Write(path, "screen"); }

    bool Write(const std::string& path, const std::string& what) {
        // The path is recorded before the canWrite check, so written lists every attempt, failed
        // ones included.
        written.push_back(path);
        // With canWrite false nothing reaches disk and false goes back; the test expects the host
        // to answer an empty text then.
        if (!canWrite) {
            return false;
        }
        testing::WriteFile(path, what);
        return true;
    }

    std::vector<std::string> files;
    bool hasPicture = false;
    bool canWrite = true;
    // The test expects this to stay empty when GetClipBoardBitMapFilename is given a name of its
    // own.
    std::vector<std::string> written;
};

// The window and the program runner write into one log, so the order shows.
class LoggingWindow final : public WindowControl {
public:
    // Both logging fakes keep a reference to the fixture's log_, which is declared before them, so
    // it is built first and outlives them.
    explicit LoggingWindow(Log& log) : log_(log) {}
    void BringToFront() override { log_.push_back("front"); }
    void Hide() override { log_.push_back("hide"); }
    void Maximize() override {}
    bool IsVisible() const override { return true; }
    void PostCommand(int) override {}
    void QuitLoop(int) override {}
    void SetTitle(const std::string&) override {}
    void ApplyTrackingSizes() override {}
    void ResizeCentred(int, int) override {}
    void ScreenSize(int& width, int& height) const override { width = height = 0; }
    int32_t Handle() const override { return 1; }
    DispatchPtr LastFrame() const override { return nullptr; }

private:
    Log& log_;
};

class LoggingRunner final : public platform::ProgramRunner {
public:
    explicit LoggingRunner(Log& log) : log_(log) {}
    platform::RunResult Run(const platform::RunRequest& r) override {
        log_.push_back("run " + r.file + " " + r.parameters + (r.wait ? " wait" : ""));
        return {true, 0};
    }

private:
    Log& log_;
};

class HostInfoScreenTest : public HostInfoFixture {
protected:
    // The constructor body runs after every member is built, so registration_ already has a
    // handle; binding it makes this host act on state_ and window_.
    HostInfoScreenTest() {
        state_.window = &window_;
        Call("SetZVStateData", {Variant::Long(registration_.handle()), Variant::Long(0)});
    }

    FakePictures pictures_;
    // Declared after pictures_, so it is built after the fake and destroyed before it.
    platform::ScopedService<platform::DesktopPictures> picturesScope_{pictures_};
    Log log_;
    LoggingWindow window_{log_};
    LoggingRunner logRunner_{log_};
    // Likewise built after logRunner_ and destroyed before it.
    platform::ScopedService<platform::ProgramRunner> runnerScope_{logRunner_};
    AppState state_;
    AppStateRegistration registration_{state_};
};

TEST_F(HostInfoScreenTest, CapScreenHidesWaitsAndShowsOrJustStarts) {
    // With no zvScreen file in the program directory, argument 1 neither hides the window nor runs
    // anything.
    Call("CapScreen", {Variant::Long(1)});
    EXPECT_TRUE(log_.empty());  // no tool beside the program: nothing happens
    const std::string tool = options_.programDirectory + "zvScreen";
    testing::WriteFile(tool, "");
    Call("CapScreen", {Variant::Long(1)});
    // With the file present and argument 1, the window hides, the tool runs with "-o" and waits,
    // and only then does the window come back to front.
    EXPECT_EQ(log_, (Log{"hide", "run " + tool + " -o wait", "front"}));
    log_.clear();
    Call("CapScreen", {Variant::Long(0)});
    // With argument 0 the tool is started without waiting, and the window is neither hidden nor
    // raised.
    EXPECT_EQ(log_, (Log{"run " + tool + " -o"}));
}

TEST_F(HostInfoScreenTest, PictureFilesGoToTheDataFolderUnderGuidNames) {
    // A path in the data folder's temp directory, named by a GUID in hex groups of 8-4-4-4-12
    // characters and ending in .bmp.
    const std::regex name(
        options_.dataDirectory +
        "temp/[0-9A-F]{8}-[0-9A-F]{4}-[0-9a-f]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.bmp");
    // No picture on the clipboard: empty, given name or not.
    EXPECT_EQ(Call("GetClipBoardBitMapFilename", {}), Variant::String(""));
    EXPECT_EQ(Call("GetClipBoardBitMapFilename", {Variant::String("/x.bmp")}), Variant::String(""));
    pictures_.hasPicture = true;
    EXPECT_EQ(Call("GetClipBoardBitMapFilename", {Variant::String("/x.bmp")}),
              Variant::String("/x.bmp"));
    // A name passed in is handed straight back and no save is attempted.
    EXPECT_TRUE(pictures_.written.empty());
    const Variant clip = Call("GetClipBoardBitMapFilename", {});
    ASSERT_TRUE(clip.IsText());
    EXPECT_TRUE(std::regex_match(clip.TextValue(), name)) << clip.TextValue();
    EXPECT_EQ(testing::ReadFile(clip.TextValue()), "clipboard");
    const Variant screen = Call("GetScreenShotFileName");
    ASSERT_TRUE(screen.IsText());
    EXPECT_TRUE(std::regex_match(screen.TextValue(), name));
    // Each call draws a fresh name, so the screenshot does not overwrite the clipboard picture.
    EXPECT_NE(screen.TextValue(), clip.TextValue());
    EXPECT_EQ(testing::ReadFile(screen.TextValue()), "screen");
    // Writing fails: empty texts.
    pictures_.canWrite = false;
    // When the save fails, both members answer an empty text rather than a path to a file that was
    // not written.
    EXPECT_EQ(Call("GetClipBoardBitMapFilename", {}), Variant::String(""));
    EXPECT_EQ(Call("GetScreenShotFileName"), Variant::String(""));
}

TEST_F(HostInfoScreenTest, ClipboardFilesEachEndWithABar) {
    EXPECT_EQ(Call("GetClipBoardFile"), Variant::String(""));
    pictures_.files = {"/home/a b/x.txt", "/tmp/y"};
    // Spaces inside a path are kept, and the last entry is followed by a bar too.
    EXPECT_EQ(Call("GetClipBoardFile"), Variant::String("/home/a b/x.txt|/tmp/y|"));
}

}  // namespace
}  // namespace zv::script
