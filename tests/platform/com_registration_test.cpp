/*
 * Checks that RegisterComLibrary loads a shared library and calls its registration entry point, or
 * its unregistration entry point when the second argument is true. The entry point's result
 * decides success. The three test libraries return fixed results, and anything that cannot be
 * loaded as a library fails.
 */
#include "platform/com_registration.h"

#include <gtest/gtest.h>

#include "testing/temp_dir.h"

namespace zv::platform {
namespace {

TEST(ComRegistrationTest, ResultOfTheEntryPointDecides) {
    const struct {
        const char* library;
        bool registers;
        bool unregisters;
    } kCases[] = {
        {ZV_COM_SUCCEEDS, true, true},         // 0 and 1
        {ZV_COM_FAILS, false, false},          // -1 and 0x80004005 returned as a 64-bit long
        {ZV_COM_WITHOUT_ENTRY, false, false},  // loads, but exports neither entry
    };
    // Each library is tried both ways. 0x80004005 is positive as a 64-bit long and still counts as
    // failure, so only its low 32 bits decide. An unregistration result of 1 counts as success.
    for (const auto& c : kCases) {
        EXPECT_EQ(RegisterComLibrary(c.library), c.registers) << c.library;
        EXPECT_EQ(RegisterComLibrary(c.library, true), c.unregisters) << c.library;
    }
}

TEST(ComRegistrationTest, WhatCannotBeLoadedFails) {
    testing::TempDir dir;
    testing::WriteFile(dir / "zv2.so", "not a shared library");
    // A text file with a .so name is still not loadable.
    EXPECT_FALSE(RegisterComLibrary(dir / "zv2.so"));
    EXPECT_FALSE(RegisterComLibrary(dir / "missing.so"));
    EXPECT_FALSE(RegisterComLibrary(dir.path())) << "a folder";
    EXPECT_FALSE(RegisterComLibrary("/dev/null")) << "a device";
    EXPECT_FALSE(RegisterComLibrary("libc.so.6")) << "a bare name is a file here, not a search";
}

}  // namespace
}  // namespace zv::platform
