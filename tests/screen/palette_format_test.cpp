/*
 * Tests ReduceColours, which turns pixels into a palette of at most 256 colours plus one index per
 * pixel. Also tests the save-path helpers that add a default extension and pick an encoder from
 * it.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "screen/logic/palette.h"
#include "screen/logic/save_format.h"

namespace zv::screen {
namespace {

TEST(PaletteTest, FewColoursAreKeptExactly) {
    std::vector<Rgb> pixels;
    // There are 256 distinct colours, each given twice. The palette keeps exactly those 256, so
    // duplicates share an entry and every index maps back exactly.
    for (int i = 0; i < 256; ++i) {
        pixels.push_back(Rgb{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 7});
        pixels.push_back(Rgb{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 7});
    }
    const IndexedPicture indexed = ReduceColours(pixels);
    ASSERT_EQ(indexed.palette.size(), 256u);
    ASSERT_EQ(indexed.indices.size(), pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i) {
        EXPECT_EQ(indexed.palette[indexed.indices[i]], pixels[i]);
    }
}

TEST(PaletteTest, ManyColoursGetAtMost256CloseOnes) {
    std::vector<Rgb> pixels;
    // 64 × 32 × 4 = 8192 colours, far more than 256, so each pixel is mapped to a nearby colour
    // instead of its own.
    for (int r = 0; r < 256; r += 4) {
        for (int g = 0; g < 256; g += 8) {
            for (int b = 0; b < 256; b += 64) {
                pixels.push_back(
                    Rgb{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)});
            }
        }
    }
    const IndexedPicture indexed = ReduceColours(pixels);
    EXPECT_EQ(indexed.palette.size(), 256u);
    long worst = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
        const Rgb a = pixels[i], b = indexed.palette[indexed.indices[i]];
        worst = std::max({worst, std::abs(long{a.r} - b.r), std::abs(long{a.g} - b.g),
                          std::abs(long{a.b} - b.b)});
    }
    EXPECT_LE(worst, 40);  // 8192 colours into 256 boxes: each box spans a few steps
    // Even an empty pixel list gives a one-entry palette.
    EXPECT_EQ(ReduceColours({}).palette.size(), 1u);
}

TEST(SaveFormatTest, ExtensionChoosesTheEncoder) {
    struct Case {
        std::string typed;
        std::string saved;
        PictureFormat format;
    } cases[] = {
        {"/tmp/shot", "/tmp/shot.PNG", PictureFormat::Png},
        {"/tmp/a.b/shot", "/tmp/a.b/shot.PNG", PictureFormat::Png},
        {"/tmp/shot.png", "/tmp/shot.png", PictureFormat::Png},
        {"/tmp/shot.JPG", "/tmp/shot.JPG", PictureFormat::Jpeg},
        {"/tmp/shot.jpeg", "/tmp/shot.jpeg", PictureFormat::None},
        {"/tmp/shot.Bmp", "/tmp/shot.Bmp", PictureFormat::Bmp},
        {"/tmp/shot.gif", "/tmp/shot.gif", PictureFormat::Gif},
        {"/tmp/shot.TIFF", "/tmp/shot.TIFF", PictureFormat::Tiff},
        {"/tmp/shot.tif", "/tmp/shot.tif", PictureFormat::None},
        {"/tmp/shot.", "/tmp/shot.", PictureFormat::None},
    };
    // A path gets ".PNG" only when its last part has no dot, even if a directory name has one.
    // Matching ignores case, but "jpeg" and "tif" give None, and a trailing dot yields an empty
    // extension that matches nothing. With no dot at all, ExtensionOf returns the whole string.
    for (const Case& c : cases) {
        const std::string saved = WithDefaultExtension(c.typed);
        EXPECT_EQ(saved, c.saved);
        EXPECT_EQ(FormatForExtension(ExtensionOf(saved)), c.format) << c.typed;
    }
    EXPECT_EQ(ExtensionOf("noextension"), "noextension");
}

}  // namespace
}  // namespace zv::screen
