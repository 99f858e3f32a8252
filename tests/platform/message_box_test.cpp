#include "platform/message_box.h"

#include <gtest/gtest.h>

#include <string>

namespace zv::platform {
namespace {

// Without a desktop implementation installed, a message box is a line on standard error and
// the question takes its default answer.
TEST(MessageBoxDefault, WritesTheTextAndTakesTheDefaultAnswer) {
    struct Case {
        MessageButtons buttons;
        int answer;
    };
    const Case cases[] = {{MessageButtons::Ok, kIdOk},
                          {MessageButtons::OkCancel, kIdOk},
                          {MessageButtons::YesNo, kIdYes},
                          {MessageButtons::YesNoCancel, kIdYes}};
    for (const Case& c : cases) {
        ::testing::internal::CaptureStderr();
        const int answer = ShowMessage("文件已存在\nreplace?", "zv", c.buttons);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[zv] 文件已存在\nreplace?\n");
        EXPECT_EQ(answer, c.answer) << static_cast<int>(c.buttons);
    }
}

}  // namespace
}  // namespace zv::platform
