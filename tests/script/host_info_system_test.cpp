// IHostInfo's system members through recording services: power off, sounds, the print header
// and footer, the file-box server and saving pages as MHTML (at once and in the background).
#include <glib.h>
#include <sys/stat.h>

#include <mutex>

#include "host_info_fixture.h"
#include "platform/page_saver.h"
#include "platform/power.h"
#include "platform/registry.h"
#include "platform/sound.h"
#include "script/apartment.h"
#include "script/function_object.h"

namespace zv::script {
namespace {

using testing::ReadFile;
using testing::WriteFile;

// One object stands in for the power, sound and page-saver services, logging every call in order
// into calls.
class Recorder final : public platform::PowerService,
                       public platform::SoundService,
                       public platform::PageSaverService {
public:
    bool Shutdown(int flags) override {
        // The flags are logged as passed in, so the test sees which value PowerOffWindows chose.
        calls.push_back("shutdown " + std::to_string(flags));
        return true;
    }
    void Stop() override { calls.push_back("stop"); }
    bool Play(const std::string& path) override {
        calls.push_back("play " + path);
        return true;
    }
    std::optional<std::string> SaveAsMhtml(const std::string& url) override {
        // Background saves run off the test thread, so the lock keeps their appends to calls from
        // racing with each other.
        std::lock_guard lock(mutex);
        calls.push_back("save " + url);
        // Any URL containing "bad" fails and yields no page text.
        if (url.find("bad") != std::string::npos)
            return std::nullopt;
        // The page carries a title; the background test expects its text to come back through the
        // callback.
        return "MIME-Version: 1.0\r\n\r\n<html><head><title lang=\"x\">标题</title></head></html>";
    }
    std::mutex mutex;
    std::vector<std::string> calls;
};

class HostInfoSystemTest : public HostInfoFixture {
protected:
    Recorder recorder_;
    // All three scopes point at recorder_, which is declared first, so it is built before them and
    // destroyed after them.
    platform::ScopedService<platform::PowerService> power_{recorder_};
    platform::ScopedService<platform::SoundService> sound_{recorder_};
    platform::ScopedService<platform::PageSaverService> saver_{recorder_};
};

TEST_F(HostInfoSystemTest, PowerOffAndSounds) {
    // The expected list shows a missing argument and the text "2" both giving 12, while a Long
    // passes its own value.
    Call("PowerOffWindows", {Variant::Missing()});
    Call("PowerOffWindows", {Variant::Long(2)});
    Call("PowerOffWindows", {Variant::String("2")});  // only a VT_I4 gives the flags
    // The ":data:" prefix is replaced by the data directory, and every PlaySnd issues a stop
    // before it plays, which is why each "play" follows a "stop".
    Call("PlaySnd", {Variant::String(":data:ding.wav")});
    Call("PlaySnd", {Variant::String("/x/y.wav")});
    const std::vector<std::string> expected = {"shutdown 12",
                                               "shutdown 2",
                                               "shutdown 12",
                                               "stop",
                                               "play " + options_.dataDirectory + "ding.wav",
                                               "stop",
                                               "play /x/y.wav"};
    EXPECT_EQ(recorder_.calls, expected);
}

TEST_F(HostInfoSystemTest, PrintHeaderAndFooterAreStored) {
    using platform::RegistryRoot;
    // Both values are read back from this key under the current user root.
    const char* key = "Software\\Microsoft\\Internet Explorer\\PageSetup";
    // Header and footer are stored exactly as given, non-ASCII text included, and the call reports
    // true.
    EXPECT_EQ(Call("SetIEPrint", {Variant::String("&w&b页 &p"), Variant::String("&u&b&d")}),
              Variant::Boolean(true));
    EXPECT_EQ(platform::registry::GetText(RegistryRoot::CurrentUser, key, "header"), "&w&b页 &p");
    EXPECT_EQ(platform::registry::GetText(RegistryRoot::CurrentUser, key, "footer"), "&u&b&d");
}

TEST_F(HostInfoSystemTest, FileBoxServerPanel) {
    const std::string box = options_.programDirectory + "boxsrv/";
    // Without boxsrv/boxsetup in the program directory, a missing and a known command both answer
    // false, and nothing is run.
    EXPECT_EQ(Call("DiraZurServerPanel", {Variant::Missing()}), Variant::Boolean(false));
    EXPECT_EQ(Call("DiraZurServerPanel", {Variant::String("start")}), Variant::Boolean(false));
    EXPECT_TRUE(runner_.runs().empty());  // no installer, nothing run
    mkdir(box.c_str(), 0755);
    WriteFile(box + "boxsetup", "");
    struct Case {
        const char* to;
        const char* argument;  // nullptr: nothing run
    };
    // "panel" runs the installer with empty parameters, and "other" answers true yet starts
    // nothing.
    const Case cases[] = {{"start", "start"}, {"stop", "stop"}, {"reg", "reg"},
                          {"unreg", "unreg"}, {"panel", ""},    {"other", nullptr}};
    for (const Case& c : cases) {
        // Counting the runs before each call lets the check see exactly what that one call added.
        const size_t before = runner_.runs().size();
        EXPECT_EQ(Call("DiraZurServerPanel", {Variant::String(c.to)}), Variant::Boolean(true));
        if (c.argument == nullptr) {
            EXPECT_EQ(runner_.runs().size(), before) << c.to;
            continue;
        }
        ASSERT_EQ(runner_.runs().size(), before + 1) << c.to;
        EXPECT_EQ(runner_.runs().back().file, box + "boxsetup");
        EXPECT_EQ(runner_.runs().back().parameters, c.argument);
    }
    // No database and web server run here.
    EXPECT_EQ(Call("DiraZurServerPanel", {Variant::String("isstart")}), Variant::Boolean(false));
}

TEST_F(HostInfoSystemTest, SavePageAtOnce) {
    const std::string named = home_.root() + "/page.mht";
    // With no callback as third argument, the save happens at once and the page text itself is
    // returned.
    const Variant text = Call("SaveURL2Mth", {Variant::String("http://127.0.0.1:1/a"),
                                              Variant::String(named), Variant::Missing()});
    ASSERT_TRUE(text.IsText());
    EXPECT_NE(text.TextValue().find("MIME-Version"), std::string::npos);
    EXPECT_EQ(ReadFile(named), text.TextValue());
    // With no target name, the page goes to a new file ending in .tmp, and its path is returned
    // instead of the text.
    const Variant path = Call("SaveURL2Mth", {Variant::String("http://127.0.0.1:1/b"),
                                              Variant::Missing(), Variant::Missing()});
    ASSERT_TRUE(path.IsText());
    EXPECT_EQ(path.TextValue().substr(path.TextValue().size() - 4), ".tmp");
    EXPECT_EQ(ReadFile(path.TextValue()), text.TextValue());
    std::remove(path.TextValue().c_str());
    // A failed save answers an empty text, and bad.mht is expected to read back as "<missing>",
    // not as page text.
    EXPECT_EQ(Call("SaveURL2Mth", {Variant::String("http://127.0.0.1:1/bad"),
                                   Variant::String(home_.root() + "/bad.mht"), Variant::Missing()}),
              Variant::String(""));
    EXPECT_EQ(ReadFile(home_.root() + "/bad.mht"), "<missing>");
}

TEST_F(HostInfoSystemTest, SavePageInTheBackgroundCallsThePageBack) {
    // The apartment is entered before the background calls and left only after host_ has been
    // reset.
    Apartment::Enter();
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    std::vector<std::vector<Variant>> calls;
    // The callback quits the loop on its second call, once both saves have reported back.
    auto callback = std::make_shared<FunctionObject>([&](const std::vector<Variant>& args) {
        calls.push_back(args);
        if (calls.size() == 2)
            g_main_loop_quit(loop);
        return InvokeResult();
    });
    const std::string target = home_.root() + "/async.mht";
    // With a callback object, the call answers true at once, and the outcome arrives later through
    // the callback.
    EXPECT_EQ(Call("SaveURL2Mth", {Variant::String("http://127.0.0.1:1/ok"),
                                   Variant::String(target), Variant::Object(callback)}),
              Variant::Boolean(true));
    EXPECT_EQ(Call("SaveURL2Mth", {Variant::String("http://127.0.0.1:1/bad"), Variant::String("ab"),
                                   Variant::Object(callback)}),
              Variant::Boolean(true));
    // A ten-second guard quits the loop even if a callback never comes, so the test cannot hang.
    const guint guard = g_timeout_add_seconds(
        10,
        [](gpointer l) {
            g_main_loop_quit(static_cast<GMainLoop*>(l));
            return G_SOURCE_REMOVE;
        },
        loop);
    g_main_loop_run(loop);
    // Removing the guard keeps it from firing after the loop has been unreffed.
    g_source_remove(guard);
    // host_ is reset before the checks, so every save thread has finished writing to target and to
    // calls.
    host_.reset();  // joins the finished threads
    Apartment::Leave();
    g_main_loop_unref(loop);

    ASSERT_EQ(calls.size(), 2u);
    // The two callbacks may arrive in either order, so sorting by argument count puts the
    // three-argument success ahead of the two-argument failure.
    std::sort(calls.begin(), calls.end(),
              [](const auto& a, const auto& b) { return a.size() > b.size(); });
    // A success passes back the url, the target path and the page's title text.
    EXPECT_EQ(calls[0], (std::vector<Variant>{Variant::String("http://127.0.0.1:1/ok"),
                                              Variant::String(target), Variant::String("标题")}));
    // A failure passes back the url and false, without a path.
    EXPECT_EQ(calls[1], (std::vector<Variant>{Variant::String("http://127.0.0.1:1/bad"),
                                              Variant::Boolean(false)}));
    EXPECT_NE(ReadFile(target).find("<title"), std::string::npos);
}

}  // namespace
}  // namespace zv::script
