/*
 * Checks that IniFile reads sections and keys without regard to case, trims spaces and surrounding
 * quotes, splits only at the first equals sign and tolerates a line without one, and that Set
 * rewrites values in place while keeping comments, blank lines and CRLF endings.
 */
#include "settings/ini_file.h"

#include <gtest/gtest.h>

namespace zv::settings {
namespace {

TEST(IniFile, ReadsLikeProfileFunctions) {
    const IniFile ini = IniFile::Parse(
        "; comment\r\n[Server]\r\n  SavePort = 12 \r\nq=\"quoted value\"\r\nbad "
        "line\r\n[dll]\r\nx=1=2\r\n");
    EXPECT_EQ(ini.Get("server", "saveport"), "12");
    EXPECT_EQ(ini.Get("SERVER", "q"), "quoted value");
    EXPECT_EQ(ini.Get("dll", "x"), "1=2");
    EXPECT_EQ(ini.Get("dll", "missing"), std::nullopt);
    EXPECT_EQ(ini.Get("nosection", "x"), std::nullopt);
}

TEST(IniFile, WritingKeepsOtherLinesAndLineEnds) {
    IniFile ini = IniFile::Parse("; keep me\r\n[a]\r\nk=1\r\n\r\n[b]\r\nz=9\r\n");
    ini.Set("A", "K", "2");
    ini.Set("a", "new", "3");
    // A newline inside a value is written as a space, and a section not yet present is appended at
    // the end with the file's own line end.
    ini.Set("c", "first", "x\ny");
    EXPECT_EQ(ini.Text(),
              "; keep me\r\n[a]\r\nk=2\r\nnew=3\r\n\r\n[b]\r\nz=9\r\n[c]\r\nfirst=x y\r\n");
}

}  // namespace
}  // namespace zv::settings
