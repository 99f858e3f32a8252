// INetLayer's system members: disks, modules, shares, access lists, icons, and the desktop
// members (shell, dialogs, other programs' windows) through recording services.
#include <acl/libacl.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "platform/file_dialog.h"
#include "platform/shell.h"
#include "platform/window_list.h"
#include "script/net_layer.h"
#include "testing/recording_message_box.h"
#include "testing/recording_runner.h"
#include "testing/temp_dir.h"

namespace zv::script {
namespace {

using testing::WriteFile;

// Each test builds its own options from a fresh temporary home and its own CNetLayer over them,
// and reaches members only by name through Call.
class NetLayerSystemTest : public ::testing::Test {
protected:
    // The environment's folders all lie inside the temporary home. The trailing 13 is what
    // getOSVersion hands back in DiskSizesAndDriveTypes.
    NetLayerSystemTest()
        : options_(settings::Environment{home_.root() + "/zv/zv", home_.home() + "/.config",
                                         home_.home() + "/Downloads/", 13}),
          net_(std::make_shared<CNetLayer>(options_)) {}

    // Call defaults to a method call. A result that is not ok only adds a non-fatal failure naming
    // the member, and r.value() is still returned, so the test goes on.
    Variant Call(const char* name, std::vector<Variant> args = {},
                 InvokeKind kind = InvokeKind::Method) {
        InvokeResult r = net_->InvokeByName(name, kind, std::move(args));
        EXPECT_TRUE(r.ok()) << name;
        return r.value();
    }

    // Members are built in declaration order: home_ first, so options_ can take its paths, then
    // net_ over the finished options_. Reordering these fields would hand CNetLayer options built
    // from an unconstructed home.
    testing::TempHome home_;
    settings::CFtsOption options_;
    DispatchPtr net_;
};

// GetDiskTotal is compared exactly with statvfs on the same folder. Free space is only bounded,
// because other processes can change it between the two readings.
TEST_F(NetLayerSystemTest, DiskSizesAndDriveTypes) {
    const std::string dir = home_.root();
    struct statvfs vfs {};
    ASSERT_EQ(statvfs(dir.c_str(), &vfs), 0);
    // uint64_t{vfs.f_blocks} widens the block count before the multiply, so a large disk cannot
    // overflow a narrower count type. For example, 1,000,000 blocks of 4096 bytes gives
    // 4,096,000,000, which is already past the 32-bit range.
    EXPECT_EQ(Call("GetDiskTotal", {Variant::String(dir)}),
              Variant::DecimalUnsigned(uint64_t{vfs.f_blocks} * vfs.f_frsize));
    // The free space is read once and kept, so both bounds below check the same value.
    const Variant free = Call("GetDiskFree", {Variant::String(dir)});
    EXPECT_GT(free.DecimalValue().magnitude, 0u);
    EXPECT_LE(free.DecimalValue().magnitude, uint64_t{vfs.f_blocks} * vfs.f_frsize);
    // A path that does not exist is answered with an unsigned decimal 0 rather than a failed call.
    for (const char* name : {"GetDiskFree", "GetDiskTotal"}) {
        EXPECT_EQ(Call(name, {Variant::String(dir + "/missing")}), Variant::DecimalUnsigned(0));
    }

    // /dev/shm is checked only when statvfs can reach it, so systems without it skip that
    // expectation.
    EXPECT_EQ(Call("DriveType", {Variant::String(dir + "/missing")}), Variant::Long(1));
    struct statvfs shm {};
    if (statvfs("/dev/shm", &shm) == 0) {
        EXPECT_EQ(Call("DriveType", {Variant::String("/dev/shm")}), Variant::Long(6));
    }
    EXPECT_EQ(Call("getOSVersion"), Variant::Long(13));
}

// Numbers of any integer width and plain names both pick a module. A module is looked for as a
// regular file, first in the program folder and then in the data folder.
TEST_F(NetLayerSystemTest, ModulesAreFoundInTheProgramThenTheDataFolder) {
    const std::string program = options_.programDirectory;
    const std::string data = options_.dataDirectory;
    // mkdir's result is not checked; the files below only need the folder to exist afterwards.
    mkdir(program.c_str(), 0755);
    WriteFile(program + "dizaz", "");
    WriteFile(data + "zvScreen", "");
    WriteFile(program + "vizezarar", "");
    WriteFile(data + "vizezarar", "");          // the program folder wins
    mkdir((program + "veDu").c_str(), 0755);    // a folder is not a module
    mkfifo((program + "zvpop").c_str(), 0644);  // nor is a pipe
    struct Case {
        Variant arg;
        Variant result;
    };
    // With 6, zvScreen is found even though it lies only in the data folder. The numbers 8, 2 and
    // 12 and the name with ".." all give empty text. A Double is refused differently, with Boolean
    // false.
    const Case cases[] = {
        {Variant::Long(1), Variant::String(program + "dizaz")},
        {Variant::Short(6), Variant::String(data + "zvScreen")},
        {Variant::Int(5), Variant::String(program + "vizezarar")},
        {Variant::Long(8), Variant::String("")},
        {Variant::Long(2), Variant::String("")},
        {Variant::Long(12), Variant::String("")},
        {Variant::String("dizaz"), Variant::String(program + "dizaz")},
        {Variant::String("../zv/dizaz"), Variant::String("")},
        {Variant::Double(1.0), Variant::Boolean(false)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Call("IsSupportExe", {c.arg}), c.result) << c.arg.Describe();
    // These are read as properties (InvokeKind::Get). isSupportOffice answers a Long 0 rather than
    // a Boolean.
    const std::pair<const char*, Variant> support[] = {
        {"isSupportPdf", Variant::Boolean(true)},
        {"isSupportScreen", Variant::Boolean(true)},
        {"isSupportFix", Variant::Boolean(true)},
        {"isSupportPop", Variant::Boolean(false)},
        {"isSupportJpgCompress", Variant::Boolean(false)},
        {"isSupportOffice", Variant::Long(0)},
    };
    for (const auto& [name, result] : support)
        EXPECT_EQ(Call(name, {}, InvokeKind::Get), result) << name;
}

// Without the installer file, DelShare shows one message and runs nothing. With the file present
// it runs it once and waits. It answers true only for exit code 1, so exit code 0 gives false.
TEST_F(NetLayerSystemTest, DelShareRunsTheInstallerOrSaysItIsMissing) {
    testing::RecordingMessageBox messages;
    {
        testing::RecordingRunner runner;
        EXPECT_EQ(Call("DelShare", {Variant::String("docs")}), Variant::Boolean(false));
        EXPECT_TRUE(runner.runs().empty());
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].caption, "提示");
    }
    mkdir(options_.programDirectory.c_str(), 0755);
    WriteFile(options_.programDirectory + "vizezarar", "");
    // Each pass builds its runner with true and the exit code it should report. 1 is tried first,
    // then 0.
    for (int exitCode : {1, 0}) {
        testing::RecordingRunner runner({true, exitCode});
        EXPECT_EQ(Call("DelShare", {Variant::String("my docs")}), Variant::Boolean(exitCode == 1));
        ASSERT_EQ(runner.runs().size(), 1u);
        // The share name is quoted, so "my docs" stays one argument despite its space.
        EXPECT_EQ(runner.runs()[0].parameters, "-sd \"my docs\"");
        EXPECT_TRUE(runner.runs()[0].wait);
    }
}

// target lies inside folder, and both start as 0700. The checks show that AccessRights also
// changes the parent folder, giving others rwx there.
TEST_F(NetLayerSystemTest, AccessRightsEditTheAccessList) {
    const std::string folder = home_.root() + "/share";
    const std::string target = folder + "/t";
    mkdir(folder.c_str(), 0700);
    mkdir(target.c_str(), 0700);
    auto aclText = [](const std::string& path, acl_type_t type) {
        acl_t acl = acl_get_file(path.c_str(), type);
        if (acl == nullptr)
            return std::string("<none>");
        // TEXT_ABBREVIATE writes tags as "o::" and "g::", and TEXT_NUMERIC_IDS writes users by
        // uid. Entries are joined with ','. Both the text and the list are released with acl_free.
        char* text = acl_to_any_text(acl, nullptr, ',', TEXT_ABBREVIATE | TEXT_NUMERIC_IDS);
        std::string out = text != nullptr ? text : "";
        acl_free(text);
        acl_free(acl);
        return out;
    };
    auto rights = [&](Variant mode) {
        return Call("AccessRights", {Variant::String(target), mode});
    };
    // On file systems without access lists the whole test is skipped rather than failed.
    acl_t probe = acl_get_file(target.c_str(), ACL_TYPE_ACCESS);
    if (probe == nullptr)
        GTEST_SKIP() << "no access lists on this file system";
    acl_free(probe);

    EXPECT_EQ(rights(Variant::Long(-1)), Variant::Boolean(true));
    EXPECT_NE(aclText(target, ACL_TYPE_ACCESS).find("o::rwx"), std::string::npos);
    // -2 runs after -1, so finding "o::-w-" proves the earlier rwx for others was replaced. The
    // same entry must also appear in the default list, which new entries under target inherit.
    EXPECT_EQ(rights(Variant::Long(-2)), Variant::Boolean(true));
    EXPECT_NE(aclText(target, ACL_TYPE_ACCESS).find("g::---"), std::string::npos);
    EXPECT_NE(aclText(target, ACL_TYPE_ACCESS).find("o::-w-"), std::string::npos);
    EXPECT_NE(aclText(target, ACL_TYPE_DEFAULT).find("o::-w-"), std::string::npos);
    EXPECT_NE(aclText(folder, ACL_TYPE_ACCESS).find("o::rwx"), std::string::npos);
    // GENERIC_READ for the user on the folder part.
    EXPECT_EQ(rights(Variant::Long(static_cast<int32_t>(0x80000000u))), Variant::Boolean(true));
    // The user entry is looked up by the numeric effective uid, because aclText asks for numeric
    // ids.
    EXPECT_NE(aclText(folder, ACL_TYPE_ACCESS).find("u:" + std::to_string(geteuid()) + ":r--"),
              std::string::npos)
        << aclText(folder, ACL_TYPE_ACCESS);
    // A missing mode and a path that does not exist both answer false instead of failing the call.
    EXPECT_EQ(rights(Variant::Missing()), Variant::Boolean(false));
    EXPECT_EQ(Call("AccessRights", {Variant::String(folder + "/missing"), Variant::Long(-1)}),
              Variant::Boolean(false));
}

// An unknown extension falls back to undefined.ico in the data folder, which is written when
// absent. The existing file is kept untouched on later calls.
TEST_F(NetLayerSystemTest, ExtensionIconsAndAssociations) {
    const std::string data = options_.dataDirectory;
    EXPECT_EQ(Call("GetExtIcon", {Variant::String("x.zzqqunknown")}),
              Variant::String(data + "undefined.ico"));
    EXPECT_GT(testing::ReadFile(data + "undefined.ico").size(), 6u);
    WriteFile(data + "undefined.ico", "mine");  // an existing one is kept
    // A name that climbs with ".." still maps to the fallback icon inside the data folder.
    EXPECT_EQ(Call("GetExtIcon", {Variant::String("../../etc")}),
              Variant::String(data + "undefined.ico"));
    EXPECT_EQ(testing::ReadFile(data + "undefined.ico"), "mine");
    // Either icon is accepted for .txt, since it depends on what the system knows about that
    // extension.
    const Variant txt = Call("GetExtIcon", {Variant::String("report.txt")});
    EXPECT_TRUE(txt == Variant::String(data + "txt.ico") ||
                txt == Variant::String(data + "undefined.ico"));
    // Both an unknown extension and empty text report no association.
    EXPECT_EQ(Call("isExtRelation", {Variant::String(".zzqqunknown")}), Variant::Boolean(false));
    EXPECT_EQ(Call("isExtRelation", {Variant::String("")}), Variant::Boolean(false));
}

// Records what the page asked of the desktop.
class RecordingDesktop final : public platform::ShellService,
                               public platform::FileDialogService,
                               public platform::WindowListService {
public:
    // Every desktop call is appended to calls as text, so a test can compare the whole sequence in
    // order.
    bool Open(const std::string& p) override {
        calls.push_back("open " + p);
        return true;
    }
    bool ShowInFolder(const std::string& p) override {
        calls.push_back("show " + p);
        return true;
    }
    // The last filters passed to either dialog are kept in filters. chosen is returned as the
    // user's choice.
    std::vector<std::string> OpenFiles(const std::vector<platform::FileFilter>& f,
                                       bool multiple) override {
        filters = f;
        calls.push_back(multiple ? "open files" : "open file");
        return chosen;
    }
    // The folder picker and the save dialog answer with the first chosen entry, or empty text when
    // nothing is chosen.
    std::string PickFolder(const std::string& title) override {
        calls.push_back("folder " + title);
        return chosen.empty() ? "" : chosen[0];
    }
    std::string SaveFile(const std::string& name,
                         const std::vector<platform::FileFilter>& f) override {
        filters = f;
        calls.push_back("save " + name);
        return chosen.empty() ? "" : chosen[0];
    }
    // Each look is counted. Until the count reaches findsBeforeWindow, nothing is found. After
    // that the first window in id order whose class and title match is returned; an absent class
    // or title matches anything. For example, with findsBeforeWindow 5, looks 1 to 4 fail and look
    // 5 can succeed.
    std::optional<platform::WindowId> Find(const std::optional<std::string>& cls,
                                           const std::optional<std::string>& title) override {
        ++finds;
        if (finds < findsBeforeWindow)
            return std::nullopt;
        for (const auto& [id, w] : windows)
            if ((!cls || *cls == w.first) && (!title || *title == w.second))
                return id;
        return std::nullopt;
    }
    // Only window 7 may ever be raised; any other id fails the test.
    void BringToFront(platform::WindowId window) override {
        EXPECT_EQ(window, 7u);
        ++raised;
    }

    std::vector<std::string> calls;
    std::vector<platform::FileFilter> filters;
    std::vector<std::string> chosen;
    std::map<platform::WindowId, std::pair<std::string, std::string>> windows;
    // finds and raised are atomic because the watcher thread updates them while the test thread
    // reads them. findsBeforeWindow and windows are set before the watcher starts.
    std::atomic<int> finds{0};
    int findsBeforeWindow = 0;
    std::atomic<int> raised{0};
};

// The scoped services are declared after desktop_, so they are destroyed before it. No installed
// service can outlive the recording desktop.
class NetLayerDesktopTest : public NetLayerSystemTest {
protected:
    RecordingDesktop desktop_;
    platform::ScopedService<platform::ShellService> shell_{desktop_};
    platform::ScopedService<platform::FileDialogService> dialogs_{desktop_};
    platform::ScopedService<platform::WindowListService> windows_{desktop_};
};

// An existing file is shown in its folder even when written with a double slash, and answers 1. A
// gone file is still shown but answers 0. With Long 1 as the second argument, the folder itself is
// opened. Empty text for ShellOpenFile records no call.
TEST_F(NetLayerDesktopTest, OpenAndShowInFolder) {
    const std::string file = home_.root() + "/f.txt";
    WriteFile(file, "x");
    Call("ShellOpenFile", {Variant::String("https://example.invalid/")});
    Call("ShellOpenFile", {Variant::String("")});
    EXPECT_EQ(
        Call("OrientationFile", {Variant::String(home_.root() + "//f.txt"), Variant::Missing()}),
        Variant::Long(1));
    EXPECT_EQ(
        Call("OrientationFile", {Variant::String(home_.root() + "/gone"), Variant::Missing()}),
        Variant::Long(0));
    EXPECT_EQ(Call("OrientationFile", {Variant::String(home_.root()), Variant::Long(1)}),
              Variant::Long(1));
    const std::vector<std::string> expected = {"open https://example.invalid/", "show " + file,
                                               "show " + home_.root() + "/gone",
                                               "open " + home_.root()};
    EXPECT_EQ(desktop_.calls, expected);
}

// OpenDialog with no filter passes three default filters. A filter text is read as
// description|pattern pairs up to "||", so "ignored" is dropped. Several chosen files come back
// joined by "|".
TEST_F(NetLayerDesktopTest, DialogsTheirFiltersAndResults) {
    using platform::FileFilter;
    EXPECT_EQ(Call("OpenDialog", {Variant::Missing(), Variant::Missing()}), Variant::String(""));
    const std::vector<FileFilter> defaults = {
        {"所有文件(*.*)", {"*"}},
        {"Office 办公文件(*.wps;*.doc;*.xls;*.ppt)",
         {"*.wps", "*.doc", "*.xls", "*.ppt", "*.docx", "*.xlsx"}},
        {"图片文件(*.gif;*.pcx;*.bmp;*.tif;*.jpg;*.png)",
         {"*.gif", "*.pcx", "*.bmp", "*.tif", "*.jpg", "*.png"}}};
    EXPECT_EQ(desktop_.filters, defaults);

    desktop_.chosen = {"/a/x.doc", "/a/y.doc"};
    EXPECT_EQ(Call("OpenDialog", {Variant::String("Word|*.doc||ignored|*.x"), Variant::Missing()}),
              Variant::String("/a/x.doc|/a/y.doc"));
    EXPECT_EQ(desktop_.filters, (std::vector<FileFilter>{{"Word", {"*.doc"}}}));
    // Boolean true asks for a single file ("open file"), while an omitted second argument asks for
    // several.
    Call("OpenDialog", {Variant::Missing(), Variant::Boolean(true)});
    // The filter text "dir" switches to the folder picker, with a fixed title.
    EXPECT_EQ(Call("OpenDialog", {Variant::String("dir"), Variant::Missing()}),
              Variant::String("/a/x.doc"));
    // SaveDialog builds its filters from the extension given, followed by the all-files filter.
    EXPECT_EQ(Call("SaveDialog", {Variant::String("out.xls"), Variant::String("xls")}),
              Variant::String("/a/x.doc"));
    EXPECT_EQ(desktop_.filters,
              (std::vector<FileFilter>{{"xls 文件 (*.xls)", {"*.xls"}}, {"所有文件(*.*)", {"*"}}}));
    const std::vector<std::string> expected = {"open files", "open files", "open file",
                                               "folder 选择路径", "save out.xls"};
    EXPECT_EQ(desktop_.calls, expected);
}

// isExistsWindow takes the title, where empty text means any title, and then the class.
TEST_F(NetLayerDesktopTest, WindowsOfOtherProgramsAreFoundAndRaisedUntilTheEnd) {
    desktop_.windows = {{7, {"XTerm", "shell"}}, {9, {"ZV2_4TQM", "zv"}}};
    struct Case {
        const char* title;
        Variant cls;
        bool found;
    };
    // With the class omitted, only window 9 is found, by its title or with empty text. Window 7's
    // title alone does not find it.
    const Case cases[] = {{"shell", Variant::String("XTerm"), true},
                          {"", Variant::String("XTerm"), true},
                          {"shell", Variant::String("Other"), false},
                          {"zv", Variant::Missing(), true},
                          {"", Variant::Missing(), true},
                          {"shell", Variant::Missing(), false}};
    for (const Case& c : cases)
        EXPECT_EQ(Call("isExistsWindow", {Variant::String(c.title), c.cls}),
                  Variant::Boolean(c.found))
            << c.title;

    // The counters are reset so the first four looks of the watcher fail and the fifth finds
    // window 7.
    desktop_.finds = 0;
    desktop_.findsBeforeWindow = 5;  // the window appears after a few looks
    Call("FindWindowClickButton_Start", {Variant::String("w"), Variant::String("XTerm"),
                                         Variant::String("shell"), Variant::Missing()});
    // Starting again under the same name replaces the first watcher.
    Call("FindWindowClickButton_Start", {Variant::String("w"), Variant::String("XTerm"),
                                         Variant::String("shell"), Variant::Missing()});
    // The test polls every 5 ms for up to 5 seconds, so a slow machine does not fail on timing
    // alone.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (desktop_.raised == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(desktop_.raised, 1);  // the next one is 2 seconds later
    Call("FindWindowClickButton_End", {Variant::String("w")});
    // finds is sampled after End. If the count is unchanged 50 ms later, the watcher thread is no
    // longer looking.
    const int finds = desktop_.finds;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(desktop_.finds, finds);  // stopped and joined
    // Ending a name that was never started still returns ok, which Call checks.
    Call("FindWindowClickButton_End", {Variant::String("never started")});
}

}  // namespace
}  // namespace zv::script
