// How send pipe texts become i_SendFile statements and reach the page in order.
#include "host/pipe_script.h"

#include <gtest/gtest.h>

#include "base/encoding.h"
#include "host/pending_pipe_texts.h"

namespace zv::host {
namespace {

TEST(PipeScriptTest, StatementsForCommandsAndTexts) {
    struct Case {
        uint32_t command;
        std::string text;
        std::string script;
        bool front;
    };
    const Case cases[] = {
        // A path with single or doubled backslashes reaches the page with single ones.
        {90000000, R"(C:\a b\c.txt)", R"(i_SendFile(-1,'C:\\a b\\c.txt',0);)", true},
        {90000000, R"(C:\\a b\\c.txt)", R"(i_SendFile(-1,'C:\\a b\\c.txt',0);)", true},
        {90000001, "x", "i_SendFile(-2,'x',0);", false},
        {90000004, "x", "i_SendFile(-5,'x',0);", false},
        {90000005, "x", "i_SendFile(90000005,'x',0);", false},
        {12345, "x|", "i_SendFile(12345,'x|',0);", false},
        {0, "", "i_SendFile(0,'',0);", false},
        {4294967295u, "x", "i_SendFile(4294967295,'x',0);", false},
        // Four backslashes collapse twice into one, and so do three.
        {1, R"(\\\\srv)", R"(i_SendFile(1,'\\srv',0);)", false},
        {1, R"(a\\\b)", R"(i_SendFile(1,'a\\b',0);)", false},
        // Nothing in the text can end the string or the statement.
        {1, "it's", R"(i_SendFile(1,'it\'s',0);)", false},
        {1, R"(a\'b)", R"(i_SendFile(1,'a\\\'b',0);)", false},
        {1, "');alert(1);('", R"(i_SendFile(1,'\');alert(1);(\'',0);)", false},
        {1, "l1\r\nl2\t", R"(i_SendFile(1,'l1\r\nl2\t',0);)", false},
        {1, "a\u2028b\u2029c", R"(i_SendFile(1,'a\u2028b\u2029c',0);)", false},
        {1, "</script><!--", R"(i_SendFile(1,'\x3C/script>\x3C!--',0);)", false},
        {1, std::string("a\x01\x7f", 3), R"(i_SendFile(1,'a\x01\x7F',0);)", false},
        {1, "中文\"q\"", R"(i_SendFile(1,'中文"q"',0);)", false},
    };
    for (const Case& c : cases) {
        const SendFileStatement s = BuildSendFileStatement(c.command, c.text);
        EXPECT_EQ(s.script, c.script) << c.command << " " << c.text;
        EXPECT_EQ(s.bringToFront, c.front) << c.command << " " << c.text;
    }
}

TEST(PipeScriptTest, PendingTextsReachThePageOnceInOrder) {
    PendingPipeTexts texts;
    texts.Append({90000000, 0, 6, base::Utf8ToGb18030(R"(C:\文)"), 0});
    texts.Append({7, 0, 0, std::nullopt, 0});  // no text: skipped, stays unhandled
    // A short body arrives zero-filled; the text ends at the first NUL.
    texts.Append({12345, 0, 8, std::string("x|\0\0\0\0\0\0", 8), 0});

    std::vector<std::string> calls;
    const PipeTextSink sink{[&] { calls.push_back("front"); },
                            [&](const std::string& script) { calls.push_back(script); }};
    HandPendingTexts(texts, sink);
    EXPECT_EQ(calls, (std::vector<std::string>{"front", R"(i_SendFile(-1,'C:\\文',0);)",
                                               "i_SendFile(12345,'x|',0);"}));

    // Handled records stay, without their text; a second pass calls nothing.
    const auto records = texts.Records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].handled, 1u);
    EXPECT_FALSE(records[0].text);
    EXPECT_EQ(records[1].handled, 0u);
    EXPECT_EQ(records[2].handled, 1u);
    calls.clear();
    HandPendingTexts(texts, sink);
    EXPECT_TRUE(calls.empty());

    texts.Append({90000002, 0, 1, "y", 0});
    HandPendingTexts(texts, sink);
    EXPECT_EQ(calls, (std::vector<std::string>{"i_SendFile(-3,'y',0);"}));
}

}  // namespace
}  // namespace zv::host
