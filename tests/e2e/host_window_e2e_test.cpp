// The page drives the main window through its external object.
#include "page_test.h"

namespace zv::e2e {
namespace {

TEST_F(PageTest, ExternalObjectDrivesTheMainWindow) {
    InstallPage(PageSource("host_window.html"));
    const Outcome out = Run();
    EXPECT_EQ(out.exitCode, 1) << out.standardError;
    EXPECT_EQ(Joined(out.log),
              "title true host e2e\n"
              "sizes 662,490,800,600\n"
              "handle true\n"
              "tray menu 0\n"
              "state visible=0 hidden=1 true\n");
}

TEST_F(PageTest, TheWindowOpensWhereItWasLeftAndOnTheScreen) {
    InstallPage(PageSource("window_place.html"));
    const std::string settings = home_.home() + "/.config/zv/data/config.ini";
    struct Case {
        const char* stored;
        const char* size;
        const char* saved;
    };
    const Case cases[] = {
        {"30,40,700,520,0", "size 700x520", "placement=30,40,700,520,0"},
        // Off every monitor and too small: moved onto the screen, grown to the minimum.
        {"-5000,9000,100,100,0", "size 662x490", "placement=0,310,662,490,0"},
    };
    for (const Case& c : cases) {
        fs::create_directories(fs::path(settings).parent_path());
        testing::WriteFile(settings, std::string("[window]\nplacement=") + c.stored + "\n");
        const Outcome out = Run();
        EXPECT_EQ(out.exitCode, 0) << out.standardError;
        ASSERT_FALSE(out.log.empty()) << out.standardError;
        EXPECT_EQ(out.log.back(), c.size) << c.stored;  // the log grows run by run
        const std::vector<std::string> lines = Lines(testing::ReadFile(settings));
        EXPECT_TRUE(Contains(lines, c.saved)) << testing::ReadFile(settings);
    }
}

}  // namespace
}  // namespace zv::e2e
