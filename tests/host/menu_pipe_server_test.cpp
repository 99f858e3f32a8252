// The menu pipe served by the host object (StartBroad/StopBroad) over real sockets.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/encoding.h"
#include "base/little_endian.h"
#include "pipe/menu_pipe_server.h"
#include "pipe/y_pipe.h"
#include "script/host_info.h"
#include "testing/temp_dir.h"

namespace zv::script {
namespace {

using namespace std::chrono_literals;

constexpr const char* kPipe = "zv2_pipe_menu_xml";

// What one client reads: L, the text, the record size and the record.
struct MenuAnswer {
    uint32_t length = 0;
    std::string text;  ///< the L bytes, NUL included
    uint32_t recordSize = 0;
    std::string record;
};

bool Connect(pipe::YPipe& client) {
    for (int i = 0; i < 200; ++i) {
        if (client.Open(kPipe, pipe::YPipe::kAccessRead)) {
            return true;
        }
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

std::optional<MenuAnswer> ReadAnswer() {
    pipe::YPipe client;
    if (!Connect(client)) {
        return std::nullopt;
    }
    char word[4];
    if (client.Read(word, 4, true) != 4) {
        return std::nullopt;
    }
    MenuAnswer answer;
    answer.length = base::LoadU32Le(std::string_view(word, 4));
    answer.text.resize(answer.length);
    answer.text.resize(client.Read(answer.text.data(), answer.length, true));
    if (client.Read(word, 4, true) == 4) {
        answer.recordSize = base::LoadU32Le(std::string_view(word, 4));
    }
    answer.record.resize(64);
    answer.record.resize(client.Read(answer.record.data(), answer.record.size(), true));
    return answer;
}

class MenuPipeServerTest : public ::testing::Test {
protected:
    MenuPipeServerTest()
        : options_(settings::Environment{home_.root() + "/zv", home_.home() + "/.config",
                                         home_.home() + "/Downloads/", 13}),
          host_(std::make_shared<CHostInfo>(options_)) {}

    void Do(const std::string& name, std::vector<Variant> args = {},
            InvokeKind kind = InvokeKind::Method) {
        ASSERT_TRUE(host_->InvokeByName(name, kind, std::move(args)).ok()) << name;
    }
    void SetMenu(const std::string& text) {
        Do("MenuXml", {Variant::String(text)}, InvokeKind::Put);
    }

    testing::TempHome home_;
    settings::CFtsOption options_;
    std::shared_ptr<CHostInfo> host_;
};

TEST_F(MenuPipeServerTest, AnswersEveryClientWithTheCurrentMenu) {
    Do("StartBroad", {Variant::Long(1)});

    // Empty: L = 1 and a single NUL, then the new record.
    std::optional<MenuAnswer> answer = ReadAnswer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->length, 1u);
    EXPECT_EQ(answer->text, std::string(1, '\0'));
    EXPECT_EQ(answer->recordSize, 20u);
    EXPECT_EQ(answer->record, std::string("\x14\0\0\0", 4) + std::string(16, '\0'));

    // GB18030 text with its NUL; a character GBK lacks travels as its four-byte form.
    const std::string menu = "<m n='发送给同事' v='90000001'/>😀";
    SetMenu(menu);
    pipe::MenuConfig config;
    config.menuFlags = 0x81;
    config.maxSubEachMenu = 12;
    host_->menuState()->SetConfig(config);
    answer = ReadAnswer();
    ASSERT_TRUE(answer);
    const std::string gbk =
        base::Utf8ToGb18030("<m n='发送给同事' v='90000001'/>") + "\x94\x39\xFC\x36";
    EXPECT_EQ(answer->length, gbk.size() + 1);
    EXPECT_EQ(answer->text, gbk + '\0');
    EXPECT_EQ(answer->recordSize, 20u);
    const auto expected = config.Encode();
    EXPECT_EQ(answer->record, std::string(expected.data(), expected.size()));
}

TEST_F(MenuPipeServerTest, AClientThatStopsReadingEarlyLeavesTheServerReady) {
    SetMenu(std::string(100000, 'x'));  // more than the socket buffers hold
    Do("StartBroad", {Variant::Long(1)});
    for (int i = 0; i < 3; ++i) {
        // Reads 4 + L bytes, as the file-manager extension does, and closes.
        pipe::YPipe client;
        ASSERT_TRUE(Connect(client));
        char word[4];
        ASSERT_EQ(client.Read(word, 4, true), 4u);
        std::string text(base::LoadU32Le(std::string_view(word, 4)), '\0');
        ASSERT_EQ(client.Read(text.data(), text.size(), true), text.size());
        EXPECT_EQ(text.back(), '\0');
    }
    {
        pipe::YPipe early;  // reads nothing at all
        ASSERT_TRUE(Connect(early));
    }
    SetMenu("<m/>");
    const std::optional<MenuAnswer> answer = ReadAnswer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->text, std::string("<m/>") + '\0');
}

TEST_F(MenuPipeServerTest, StartStopCyclesAndReleaseEndTheThread) {
    SetMenu("<m/>");
    for (int i = 0; i < 5; ++i) {
        Do("StartBroad", {Variant::Long(i)});  // 0..4: restarts, also while running
        if (i % 2 == 0) {
            continue;
        }
        ASSERT_TRUE(ReadAnswer());
        const auto before = std::chrono::steady_clock::now();
        Do("StopBroad");
        EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
        pipe::YPipe client;
        EXPECT_FALSE(client.Open(kPipe));
    }
    Do("StartBroad", {Variant::Long(3)});
    ASSERT_TRUE(ReadAnswer());
    Do("StartBroad", {Variant::Long(10)});  // reset only: the server keeps answering
    ASSERT_TRUE(ReadAnswer());

    // Releasing the host object stops its server.
    host_.reset();
    pipe::YPipe client;
    EXPECT_FALSE(client.Open(kPipe));
}

}  // namespace
}  // namespace zv::script
