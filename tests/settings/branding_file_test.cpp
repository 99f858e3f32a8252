/*
 * Tests the branding file: a file written by WriteBrandingFile reads back as Read, with the
 * company in its stored byte form and the edition as text. Empty, truncated, extended,
 * damaged-header and single-byte-altered files all report Corrupt, and an absent path reports
 * Missing. The second test encodes raw payloads to show that fewer than two '|' separators give
 * NoSeparator, while any bars after the second stay in the title.
 */
#include "settings/branding_file.h"

#include <gtest/gtest.h>

#include "testing/temp_dir.h"

namespace zv::settings {
namespace {

TEST(BrandingFile, RoundTripsAndRejectsDamage) {
    testing::TempDir dir;
    const std::string path = dir / "config.ini";
    ASSERT_TRUE(WriteBrandingFile(path, "泽维公司", 3, "{0} 办公 {1}"));
    BrandingFields fields;
    ASSERT_EQ(ReadBrandingFile(path, fields), BrandingStatus::Read);
    // The company comes back as stored bytes, not as the UTF-8 text it was written from.
    EXPECT_EQ(fields.company, "\xD4\xF3\xCE\xAC\xB9\xAB\xCB\xBE");
    EXPECT_EQ(fields.edition, "3");

    const std::string good = testing::ReadFile(path);
    // The last row changes one byte of a freshly encoded file, so even a single altered byte is
    // detected.
    const std::pair<std::string, BrandingStatus> cases[] = {
        {"", BrandingStatus::Corrupt},
        {good.substr(0, 10), BrandingStatus::Corrupt},
        {good.substr(0, good.size() - 1), BrandingStatus::Corrupt},
        {good + "x", BrandingStatus::Corrupt},
        {"ZVBRAND1" + std::string(8, '\xFF'), BrandingStatus::Corrupt},
        {EncodeBrandingFile({"a", "b", "c"}).replace(20, 1, "?"), BrandingStatus::Corrupt},
    };
    // fields is reused across rows, and only the returned status is checked.
    for (const auto& [bytes, status] : cases) {
        testing::WriteFile(path, bytes);
        EXPECT_EQ(ReadBrandingFile(path, fields), status) << bytes.size();
    }
    EXPECT_EQ(ReadBrandingFile(dir / "absent", fields), BrandingStatus::Missing);
}

TEST(BrandingFile, PayloadWithoutBothSeparators) {
    testing::TempDir dir;
    BrandingFields fields;
    for (const char* payload : {"", "company only", "company|1"}) {
        testing::WriteFile(dir / "b", EncodeBrandingPayload(payload));
        EXPECT_EQ(ReadBrandingFile(dir / "b", fields), BrandingStatus::NoSeparator) << payload;
    }
    // The payload splits at the first two bars only: the third field keeps "title|with bar" whole.
    testing::WriteFile(dir / "b", EncodeBrandingPayload("c|2|title|with bar"));
    ASSERT_EQ(ReadBrandingFile(dir / "b", fields), BrandingStatus::Read);
    EXPECT_EQ(fields.title, "title|with bar");
}

}  // namespace
}  // namespace zv::settings
