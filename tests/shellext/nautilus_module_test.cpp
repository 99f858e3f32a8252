// zv2.so loaded the way Nautilus loads it, against menu and send pipes served in this process:
// the items and submenus match the menu handed out, a chosen entry sends its code and the
// paths, and many openings leave nothing behind (the AddressSanitizer build checks for leaks).

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "base/encoding.h"
#include "nautilus_harness.h"
#include "pipe/menu_pipe_server.h"
#include "pipe/pipe_header.h"
#include "pipe/y_pipe.h"
#include "shellext/menu_source.h"
#include "testing/temp_dir.h"

namespace zv::shellext {
namespace {

using namespace std::chrono_literals;
using testing::StandInFile;

// The tests expect this menu to give one top-level item whose submenu holds two items: the person
// 张三 and the group 财务部 with 李四 inside. The "-" entry produces no item. 给文件夹 shows for a folder and
// for two files, and 多个文件 only for two files.
constexpr const char* kMenu =
    R"(<menus><m n="发送给同事" d="选择同事"><p c="张三" v="101" o="2" d="10.0.0.2:8686"/>)"
    R"(<p c="-"/><g c="财务部"><p c="李四" v="102" o="0"/></g></m>)"
    R"(<m1 n="给文件夹" e="?" v="7"/><m2 n="多个文件" ct="2" v="8"/></menus>)";

class NautilusModuleTest : public ::testing::Test {
protected:
    // The harness is loaded once per process, so every test after the first gets the same module;
    // a load error fails each test before it runs.
    void SetUp() override {
        harness_ = &testing::NautilusHarness::Load(std::string(ZV_BIN_DIR) + "/zv2.so");
        ASSERT_EQ(harness_->Error(), "");
    }
    // Starts the server, then polls about every 20 ms for up to about 2 s until the pipe answers
    // with text. This way the module finds the menu on the first Open and does not fall back to
    // the default entry.
    void ServeMenu() {
        state_->SetMenuXml(kMenu);
        ASSERT_TRUE(server_.Start());
        for (int i = 0; i < 100 && FetchMenu("zv2_pipe_menu_xml").kind != MenuAnswer::Kind::Text;
             ++i) {
            std::this_thread::sleep_for(20ms);
        }
    }

    // Declared before server_, so the runtime folder is set before the server makes its pipe and
    // restored only after the server is gone.
    zv::testing::TempHome home_;  // a private runtime folder for the pipes
    testing::NautilusHarness* harness_ = nullptr;
    std::shared_ptr<pipe::MenuState> state_ = std::make_shared<pipe::MenuState>();
    // Serves the same pipe name that ServeMenu polls.
    pipe::MenuPipeServer server_{"zv2_pipe_menu_xml", state_};
};

TEST_F(NautilusModuleTest, ItemsFollowTheMenuForEachSelection) {
    ServeMenu();
    const std::string people =
        "发送给同事[zv-send-logo]{张三[zv-person-marked] 财务部[]{李四[zv-person-grey] } } ";
    struct Case {
        const char* name;
        std::vector<StandInFile> files;
        std::string described;
    };
    // The root folder gives no items at all.
    const Case cases[] = {
        {"one file", {{"/h/a.doc", false}}, people},
        {"a folder", {{"/h/d", true}}, people + "给文件夹[zv-send-logo] "},
        // Several items: the type filter does not apply.
        {"two files",
         {{"/h/a", false}, {"/h/b", false}},
         people + "给文件夹[zv-send-logo] 多个文件[zv-send-logo] "},
        {"a file system", {{"/", true}}, ""},
    };
    // Each OpenedMenu is destroyed at the end of its iteration, releasing the references it took
    // on the items.
    for (const Case& c : cases) {
        const testing::OpenedMenu menu = harness_->Open(c.files);
        EXPECT_EQ(menu.Describe(), c.described) << c.name;
    }
    // The top-level tip comes from the menu's d attribute and the person's tip from its own d.
    const testing::OpenedMenu menu = harness_->Open({{"/h/a.doc", false}});
    ASSERT_FALSE(menu.items.empty());
    EXPECT_EQ(menu.items[0].tip, "选择同事");
    EXPECT_EQ(menu.items[0].children[0].tip, "10.0.0.2:8686");
}

TEST_F(NautilusModuleTest, ChosenPersonReceivesThePaths) {
    ServeMenu();
    pipe::YPipe send;
    ASSERT_TRUE(send.CreateServer("zv2_pipe_send", 1024, 1024));
    // Reads one message of up to 4096 bytes once the module connects; an empty string means no
    // client came.
    auto received = std::async(std::launch::async, [&send] {
        std::string message(4096, '\0');
        if (!send.WaitForClient()) {
            return std::string();
        }
        message.resize(send.Read(message.data(), message.size(), true));
        return message;
    });
    const testing::OpenedMenu menu = harness_->Open({{"/h/a b.doc", false}, {"/h/文件夹", true}});
    // Labels go top level first: the menu, then the group, then the person.
    ASSERT_TRUE(menu.Activate({"发送给同事", "财务部", "李四"})) << menu.Describe();
    ASSERT_EQ(received.wait_for(5s), std::future_status::ready);
    const std::string message = received.get();
    // The message is a header with the chosen person's v (102), then the paths in GB18030, each
    // followed by '|', with blanks and non-ASCII kept as they are.
    const auto header = pipe::PipeHeader::Decode(message);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->command, 102u);
    EXPECT_EQ(base::Gb18030ToUtf8(message.substr(pipe::PipeHeader::kSize)),
              "/h/a b.doc|/h/文件夹|");
}

// Without the program only the default entry shows, in the module's own picture.
TEST_F(NautilusModuleTest, AbsentProgramGivesTheDefaultEntry) {
    // ServeMenu is not called here, so no menu pipe answers.
    const testing::OpenedMenu menu = harness_->Open({{"/h/a.doc", false}});
    EXPECT_EQ(menu.Describe(), "O用'泽维'发送[zv-send-logo] ");
}

TEST_F(NautilusModuleTest, ManyOpeningsEachBuildTheWholeMenu) {
    ServeMenu();
    // A thousand openings, each holding a full menu with the person and the group, let the
    // AddressSanitizer build report any item or reference left behind.
    for (int i = 0; i < 1000; ++i) {
        const testing::OpenedMenu menu = harness_->Open({{"/h/" + std::to_string(i), false}});
        ASSERT_EQ(menu.items.size(), 1u) << i;
        ASSERT_EQ(menu.items[0].children.size(), 2u) << i;
    }
}

}  // namespace
}  // namespace zv::shellext
