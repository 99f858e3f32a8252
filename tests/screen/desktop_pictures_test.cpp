// The desktop's clipboard pictures and file lists, against this process's own clipboard on the
// test display.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <string>

#include "desktop/desktop_pictures.h"
#include "testing/temp_dir.h"

namespace zv::desktop {
namespace {

// Tests the GTK-backed desktop pictures against this process's own CLIPBOARD selection: reading
// file lists, saving a clipboard picture as a BMP, and saving the screen. SetUp skips the test
// without a display. Otherwise it takes the clipboard, and TearDown clears it so each test starts
// with nothing offered. Offer makes the fixture the clipboard owner. Its callback serves
// `offered_` only when a reader asks, so the fixture must stay alive while it owns the clipboard.
class DesktopPicturesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // gtk_init_check fails when no display opens; the test then skips and `clipboard_` stays
        // null.
        if (std::getenv("DISPLAY") == nullptr || !gtk_init_check(nullptr, nullptr)) {
            GTEST_SKIP() << "needs an X display";
        }
        clipboard_ = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    }
    void TearDown() override {
        if (clipboard_) {
            gtk_clipboard_clear(clipboard_);
        }
    }

    // Offers `text` under one target, as a file manager does.
    void Offer(const char* target, std::string text) {
        offered_ = std::move(text);
        GtkTargetEntry entry{const_cast<char*>(target), 0, 0};
        gtk_clipboard_set_with_data(
            clipboard_, &entry, 1,
            [](GtkClipboard*, GtkSelectionData* data, guint, gpointer self) {
                const std::string& text = static_cast<DesktopPicturesTest*>(self)->offered_;
                // Format 8 hands the text over as plain bytes, under whichever target the reader
                // requested.
                gtk_selection_data_set(data, gtk_selection_data_get_target(data), 8,
                                       reinterpret_cast<const guchar*>(text.data()),
                                       static_cast<gint>(text.size()));
            },
            nullptr, this);
    }

    GtkClipboard* clipboard_ = nullptr;
    std::string offered_;
    testing::TempDir dir_;
};

TEST_F(DesktopPicturesTest, FileListsOfFileManagers) {
    platform::DesktopPictures& pictures = GtkDesktopPictures();
    const struct {
        const char* target;
        std::string text;
        std::vector<std::string> files;
    } cases[] = {
        {"x-special/gnome-copied-files",
         "copy\nfile:///tmp/a%20b.txt\nfile:///home/u/%E6%96%87",
         {"/tmp/a b.txt", "/home/u/文"}},
        {"text/uri-list",
         "file:///tmp/x\r\nhttp://example.invalid/y\r\nfile:///tmp/z\r\n",
         {"/tmp/x", "/tmp/z"}},
        {"text/uri-list", "http://example.invalid/only", {}},
    };
    // Expects the "copy" line to be dropped, "%20" to become a space and non-file URIs to be
    // skipped. A list holding only such URIs yields no files.
    for (const auto& c : cases) {
        Offer(c.target, c.text);
        EXPECT_EQ(pictures.ClipboardFiles(), c.files) << c.text;
        // A file list must never count as a picture.
        EXPECT_FALSE(pictures.ClipboardHasPicture());
    }
    gtk_clipboard_clear(clipboard_);
    EXPECT_TRUE(pictures.ClipboardFiles().empty());
    // With the clipboard cleared, there is nothing to save and no file list.
    EXPECT_FALSE(pictures.SaveClipboardPicture(dir_.path() + "/none.bmp"));
}

TEST_F(DesktopPicturesTest, ClipboardPictureBecomesA24BitBmp) {
    // No alpha channel, so the fill's last byte is dropped: the picture is 7 by 3 pixels of 0x33,
    // 0x66, 0xcc.
    GdkPixbuf* picture = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 7, 3);
    gdk_pixbuf_fill(picture, 0x3366ccff);
    gtk_clipboard_set_image(clipboard_, picture);
    g_object_unref(picture);
    platform::DesktopPictures& pictures = GtkDesktopPictures();
    ASSERT_TRUE(pictures.ClipboardHasPicture());
    const std::string path = dir_.path() + "/clip.bmp";
    ASSERT_TRUE(pictures.SaveClipboardPicture(path));
    const std::string bytes = testing::ReadFile(path);
    // At least 30 bytes, so the two-byte field at offset 28 exists.
    ASSERT_GT(bytes.size(), 30u);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    EXPECT_EQ(static_cast<unsigned char>(bytes[28]), 24);  // bits per pixel
    GdkPixbuf* back = gdk_pixbuf_new_from_file(path.c_str(), nullptr);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(gdk_pixbuf_get_width(back), 7);
    const guchar* p = gdk_pixbuf_read_pixels(back);
    // The first pixel reads back as red, green, blue in fill order, so the stored channel order
    // survives.
    EXPECT_EQ((std::vector<int>{p[0], p[1], p[2]}), (std::vector<int>{0x33, 0x66, 0xcc}));
    g_object_unref(back);
    EXPECT_FALSE(pictures.SaveClipboardPicture("/nonexistent-folder/clip.bmp"));
}

TEST_F(DesktopPicturesTest, ScreenPictureHasTheScreensSize) {
    const std::string path = dir_.path() + "/screen.bmp";
    ASSERT_TRUE(GtkDesktopPictures().SaveScreenPicture(path));
    GdkPixbuf* back = gdk_pixbuf_new_from_file(path.c_str(), nullptr);
    ASSERT_NE(back, nullptr);
    GdkWindow* root = gdk_get_default_root_window();
    // The saved picture must match the root window in width and height.
    EXPECT_EQ(gdk_pixbuf_get_width(back), gdk_window_get_width(root));
    EXPECT_EQ(gdk_pixbuf_get_height(back), gdk_window_get_height(root));
    g_object_unref(back);
}

}  // namespace
}  // namespace zv::desktop
