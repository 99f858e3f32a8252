#include "host/command_line.h"

#include <gtest/gtest.h>

namespace zv::host {
namespace {

using MS = MaintenanceSwitch;

struct Case {
    const char* line;
    bool hidden;
    bool forward;
    std::vector<MaintenanceSwitch> maintenance;
    std::optional<RegistrationSwitch> registration;
    bool update;
};

TEST(CommandLine, SwitchTable) {
    const Case cases[] = {
        {"", false, false, {}, std::nullopt, false},
        {"-h", true, false, {}, std::nullopt, false},
        {"-H", true, false, {}, std::nullopt, false},
        {"/h -autorun", true, false, {MS::Autorun}, std::nullopt, false},
        {"-RightMenu /OFFICE6 -office7 -office7n -officeocx",
         false,
         true,
         {MS::RightMenu, MS::Office6, MS::Office7, MS::Office7n, MS::OfficeOcx},
         std::nullopt,
         false},
        {"-setautorun -NoAutoRun",
         false,
         true,
         {MS::SetAutorun, MS::NoAutorun},
         std::nullopt,
         false},
        {"-regserver", false, false, {}, RegistrationSwitch::RegServer, false},
        {"/UnregServerPerUser -RegServerPerUser",
         false,
         false,
         {},
         RegistrationSwitch::UnregServerPerUser,
         false},
        // A path with slashes and a hyphen gives tokens, none of them a switch: forwarded.
        {"\"/home/u/a-b/file.txt\"", false, true, {}, std::nullopt, false},
        {"-unknown x", false, true, {}, std::nullopt, false},
        {"-z \"/tmp/u.zip\" \"/opt/zv\"", false, false, {}, std::nullopt, true},
        {"-h -z \"/tmp/u.zip\" \"/opt/zv\"", true, false, {}, std::nullopt, true},
        // "z" without both quoted texts: nothing installed, nothing forwarded, normal start.
        {"-z \"/tmp/u.zip\"", false, false, {}, std::nullopt, false},
        {"-z", false, false, {}, std::nullopt, false},
        {"-Z \"a\" \"b\"", false, true, {}, std::nullopt, false},
        // Tokens end at a blank or tab only.
        {"-autorun,x", false, true, {}, std::nullopt, false},
        {"-autorun\t-h", true, false, {MS::Autorun}, std::nullopt, false},
    };
    for (const Case& c : cases) {
        const ParsedCommandLine parsed = ParseCommandLine(c.line);
        EXPECT_EQ(parsed.hidden, c.hidden) << c.line;
        EXPECT_EQ(ShouldForward(c.line, parsed), c.forward) << c.line;
        EXPECT_EQ(parsed.maintenance, c.maintenance) << c.line;
        EXPECT_EQ(parsed.registration, c.registration) << c.line;
        EXPECT_EQ(parsed.update.has_value(), c.update) << c.line;
    }
}

TEST(CommandLine, UpdateTextsAndTokens) {
    const ParsedCommandLine parsed = ParseCommandLine("-z \"/tmp/a b.zip\"  \"/opt/zv dir\" -x");
    ASSERT_TRUE(parsed.update);
    EXPECT_EQ(parsed.update->archive, "/tmp/a b.zip");
    EXPECT_EQ(parsed.update->target, "/opt/zv dir");
    EXPECT_EQ(SwitchTokens("c:/a-b/x -h"), (std::vector<std::string>{"a-b/x", "b/x", "x", "h"}));
}

TEST(CommandLine, JoinArgumentsQuotesEverythingButOptions) {
    const char* argv[] = {"zv", "-z",       "/tmp/u.zip", "/opt/zv", "-h", "a b",
                          "",   "-bad opt", "/noautorun", "-",       "x"};
    EXPECT_EQ(JoinArguments(11, argv),
              "-z \"/tmp/u.zip\" \"/opt/zv\" -h \"a b\" \"\" \"-bad opt\" /noautorun \"-\" \"x\"");
    const char* only[] = {"zv"};
    EXPECT_EQ(JoinArguments(1, only), "");
}

TEST(CommandLine, PathsOfACommandLine) {
    using Paths = std::vector<std::string>;
    const struct {
        const char* line;
        Paths paths;
    } cases[] = {
        {"", {}},
        {"\"/tmp/a b.txt\"", {"/tmp/a b.txt"}},
        {"\"/tmp/a b.txt\" \"/tmp/c.txt\"", {"/tmp/a b.txt", "/tmp/c.txt"}},
        {"/tmp/a.txt\t/tmp/b.txt", {"/tmp/a.txt", "/tmp/b.txt"}},  // unquoted, split at blanks
        {"\"\" /tmp/x", {"/tmp/x"}},                               // an empty pair of quotes
        {"\"/tmp/open end", {"/tmp/open end"}},                    // an unterminated quote
        {"\"/tmp/say \"\"hi\"\".txt\"", {"/tmp/say \"hi\".txt"}},  // a doubled quote inside
        {"/tmp/\"a b\"/c", {"/tmp/a b/c"}},                        // quotes inside an argument
        {"-h -x /noautorun \"-\" \"/h\"", {"rel/-", "/h"}},        // options left out
        {"报告.doc", {"rel/报告.doc"}},                            // relative to the folder
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CommandLinePaths(c.line, "rel"), c.paths) << c.line;
    }
    // What JoinArguments writes reads back as the same paths.
    const char* argv[] = {"zv", "/tmp/it's \"q\".txt", "-h", "/tmp/a|b", "/tmp/报告 1.doc"};
    const Paths paths = CommandLinePaths(JoinArguments(5, argv), "/home");
    EXPECT_EQ(paths, (Paths{argv[1], argv[3], argv[4]}));
    // The page's form: each path followed by "|"; one that holds "|" cannot travel in it.
    EXPECT_EQ(HandedPathsText(paths), std::string(argv[1]) + "|" + argv[4] + "|");
    EXPECT_EQ(HandedPathsText({}), "");
}

}  // namespace
}  // namespace zv::host
