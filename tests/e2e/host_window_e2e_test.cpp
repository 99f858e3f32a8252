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

}  // namespace
}  // namespace zv::e2e
