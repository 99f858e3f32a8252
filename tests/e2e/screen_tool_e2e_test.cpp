// The screen tool under Xvfb, driven with xdotool over a known test pattern: selecting,
// drawing, undo and redo, copying, saving in every format, one copy at a time, and the host's
// CapScreen from a page.
#include <arpa/inet.h>
#include <gtk/gtk.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>

#include "page_test.h"

namespace zv::e2e {
namespace {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

// The test pattern: 40-pixel blocks of colours that none of the drawing colours equals.
constexpr Rgb kPatternColours[] = {{40, 40, 40},  {90, 90, 90},  {140, 140, 160}, {200, 200, 200},
                                   {30, 60, 120}, {120, 30, 90}, {60, 120, 60},   {220, 180, 140}};
Rgb PatternAt(int x, int y) {
    return kPatternColours[(x / 40 + (y / 40) * 3) % 8];
}

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kYellow{255, 255, 0};
constexpr Rgb kGreen{0, 255, 0};

// The selection every test makes, and the shapes it draws (screen pixels).
constexpr int kLeft = 150, kTop = 150, kRight = 500, kBottom = 400;

// The toolbar: nine 24-pixel buttons, 1 pixel apart, inside a 2-pixel rim, right-aligned with
// the selection and 4 pixels below it. The second bar: 3 pixels below the toolbar; its
// swatches are 12 pixels with 2 between, right of the 26-pixel current colour.
constexpr int kToolbarWidth = 9 * 24 + 8 + 4;
int ButtonX(int i) {
    return kRight - kToolbarWidth + 2 + 12 + 25 * i;
}
constexpr int kButtonY = kBottom + 4 + 14;
int SwatchX(int i) {
    return kRight - kToolbarWidth + 38 + 14 * (i % 8);
}
int SwatchY(int i) {
    return kBottom + 4 + 28 + 3 + (i < 8 ? 12 : 25);
}

int Sh(const std::string& command) {
    return std::system(command.c_str());
}

std::string Output(const std::string& command) {
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            text.append(buffer, n);
        }
        pclose(pipe);
    }
    return text;
}

void Pause(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void Click(int x, int y, int button = 1) {
    Sh("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click " +
       std::to_string(button));
    Pause(200);
}

void Drag(int x0, int y0, int x1, int y1) {
    auto move = [](int x, int y) {
        Sh("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y));
        Pause(50);
    };
    move(x0, y0);
    Sh("xdotool mousedown 1");
    move((x0 + x1) / 2, (y0 + y1) / 2);
    move(x1, y1);
    Sh("xdotool mouseup 1");
    Pause(200);
}

Rgb PixelOf(GdkPixbuf* p, int x, int y) {
    const guchar* at = gdk_pixbuf_read_pixels(p) + y * gdk_pixbuf_get_rowstride(p) +
                       x * gdk_pixbuf_get_n_channels(p);
    return Rgb{at[0], at[1], at[2]};
}

// Distance from p to the segment a-b.
double SegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    const double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// True when a pixel within one of (x, y) of the picture (screen coordinates) has the colour.
bool NearColour(GdkPixbuf* picture, double x, double y, Rgb colour) {
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const int px = static_cast<int>(std::lround(x)) + dx - kLeft;
            const int py = static_cast<int>(std::lround(y)) + dy - kTop;
            if (PixelOf(picture, px, py) == colour) {
                return true;
            }
        }
    }
    return false;
}

// Waits until the screen shows the colour at (x, y): the window has drawn what an event
// changed (the bars are widgets inside the one window, so only their pixels tell).
bool WaitForPixel(int x, int y, Rgb colour) {
    for (int i = 0; i < 100; ++i) {
        GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), x, y, 1, 1);
        const bool there = shot && PixelOf(shot, 0, 0) == colour;
        if (shot) {
            g_object_unref(shot);
        }
        if (there) {
            return true;
        }
        Pause(50);
    }
    return false;
}

// The rims of the toolbar and of the second bar, and the current colour on the second bar.
constexpr Rgb kBarRim{0x8a, 0x96, 0xa3};
bool ToolbarShown() {
    return WaitForPixel(kRight - kToolbarWidth, kBottom + 4, kBarRim);
}
bool ColourBarShows(Rgb current) {
    return WaitForPixel(kRight - kToolbarWidth + 15, kBottom + 4 + 28 + 3 + 15, current);
}

class ScreenToolTest : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        for (const char* tool : {"xdotool", "display", "identify"}) {
            if (Sh(std::string("command -v ") + tool + " >/dev/null") != 0) {
                GTEST_SKIP() << tool << " is missing (scripts/install-deps installs it)";
            }
        }
        ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
        GdkWindow* root = gdk_get_default_root_window();
        width_ = gdk_window_get_width(root);
        height_ = gdk_window_get_height(root);
        // The pattern, shown full screen by ImageMagick.
        GdkPixbuf* pattern = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width_, height_);
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                guchar* at =
                    gdk_pixbuf_get_pixels(pattern) + y * gdk_pixbuf_get_rowstride(pattern) + x * 3;
                const Rgb c = PatternAt(x, y);
                at[0] = c.r, at[1] = c.g, at[2] = c.b;
            }
        }
        const std::string file = home_.root() + "/pattern.png";
        ASSERT_TRUE(gdk_pixbuf_save(pattern, file.c_str(), "png", nullptr, nullptr));
        g_object_unref(pattern);
        viewer_ = std::make_unique<testing::ChildProcess>(std::vector<std::string>{
            "/usr/bin/display", "-geometry", "+0+0", "-borderwidth", "0", file});
        for (int i = 0; i < 100 && !PatternOnScreen(); ++i) {
            Pause(100);
        }
        ASSERT_TRUE(PatternOnScreen());
        Place(std::string(ZV_BIN_DIR) + "/zvScreen", programDir_ / "zvScreen");
        fs::create_directories(home_.root() + "/run");
    }
    void TearDown() override {
        // Taking the clipboard ends a tool copy that still serves its picture.
        if (gdk_display_get_default()) {
            GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
            gtk_clipboard_set_text(clipboard, "", 0);
            gtk_clipboard_clear(clipboard);
            gdk_display_sync(gdk_display_get_default());
        }
        viewer_.reset();
        PageTest::TearDown();
    }

    bool PatternOnScreen() {
        GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), 0, 0, 200, 200);
        const bool same = shot && PixelOf(shot, 5, 5) == PatternAt(5, 5) &&
                          PixelOf(shot, 45, 45) == PatternAt(45, 45) &&
                          PixelOf(shot, 130, 90) == PatternAt(130, 90);
        if (shot) {
            g_object_unref(shot);
        }
        return same;
    }

    std::map<std::string, std::string> Environment() const {
        return {{"XDG_RUNTIME_DIR", home_.root() + "/run"},
                {"HOME", home_.home()},
                {"GSETTINGS_BACKEND", "memory"},
                {"NO_AT_BRIDGE", "1"}};
    }

    // Starts the tool and waits for its window.
    std::unique_ptr<testing::ChildProcess> StartTool() {
        auto tool = std::make_unique<testing::ChildProcess>(
            std::vector<std::string>{(programDir_ / "zvScreen").string(), "-o"}, Environment());
        EXPECT_EQ(
            Sh("timeout 10 xdotool search --sync --onlyvisible --name '^zvScreen$' >/dev/null"), 0);
        Pause(300);
        return tool;
    }

    static void Select() {
        Drag(kLeft, kTop, kRight, kBottom);
        ASSERT_TRUE(ToolbarShown());
    }

    static void SelectAndDraw(bool withText) {
        Select();
        Click(ButtonX(7), kButtonY);  // rectangle, in red
        ASSERT_TRUE(ColourBarShows(kRed));
        Drag(170, 170, 260, 230);
        Click(SwatchX(11), SwatchY(11));  // yellow
        ASSERT_TRUE(ColourBarShows(kYellow));
        Click(ButtonX(6), kButtonY);  // ellipse (the bar stays)
        Drag(280, 170, 380, 240);
        Click(SwatchX(12), SwatchY(12));  // green
        ASSERT_TRUE(ColourBarShows(kGreen));
        Click(ButtonX(4), kButtonY);  // arrow
        Drag(180, 380, 300, 300);
        if (withText) {
            Click(ButtonX(5), kButtonY);  // text: place the box, type, draw it
            Click(400, 300);
            Sh("xdotool type --delay 30 Hi");
            Pause(200);
            Click(450, 350);
        }
    }

    // The picture on the clipboard (null when there is none).
    static GdkPixbuf* ClipboardPicture() {
        return gtk_clipboard_wait_for_image(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
    }

    int width_ = 0, height_ = 0;
    std::unique_ptr<testing::ChildProcess> viewer_;
};

// The rectangle exactly; the ellipse and arrow on their paths, the text in its box; everything
// else the pattern.
void ExpectPatternWithShapes(GdkPixbuf* picture, bool withText) {
    ASSERT_EQ(gdk_pixbuf_get_width(picture), kRight - kLeft);
    ASSERT_EQ(gdk_pixbuf_get_height(picture), kBottom - kTop);
    int wrong = 0, yellow = 0, textPixels = 0;
    for (int y = kTop; y < kBottom; ++y) {
        for (int x = kLeft; x < kRight; ++x) {
            const Rgb got = PixelOf(picture, x - kLeft, y - kTop);
            const Rgb pattern = PatternAt(x, y);
            const bool onRectangle = ((y == 170 || y == 230) && x >= 170 && x <= 260) ||
                                     ((x == 170 || x == 260) && y >= 170 && y <= 230);
            const double ex = (x - 330.0) / 50, ey = (y - 205.0) / 35;
            const bool nearEllipse = std::abs(std::hypot(ex, ey) - 1) < 0.06;
            const bool nearArrow = SegmentDistance(x, y, 180, 380, 300, 300) <= 1.5 ||
                                   std::hypot(x - 300, y - 300) <= 13;
            const bool inTextBox = withText && x >= 400 && x < 430 && y >= 300 && y < 320;
            textPixels += inTextBox && !(got == pattern);
            bool ok = got == pattern;
            if (onRectangle) {
                ok = got == kRed;
            } else if (inTextBox) {
                ok = true;  // anti-aliased glyphs
            } else if (nearEllipse) {
                ok = ok || got == kYellow;
            } else if (nearArrow) {
                ok = ok || got == kGreen;
            }
            yellow += got == kYellow;
            if (!ok && ++wrong <= 5) {
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << got.r << "," << got.g << ","
                              << got.b;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(yellow, 200);  // the ellipse's outline is about 270 pixels long
    EXPECT_EQ(textPixels > 20, withText);
    for (auto [x, y] : {std::pair{330, 170}, {330, 240}, {280, 205}, {380, 205}}) {
        EXPECT_TRUE(NearColour(picture, x, y, kYellow)) << x << "," << y;
    }
    for (double t = 0.1; t < 0.95; t += 0.1) {
        EXPECT_TRUE(NearColour(picture, 180 + 120 * t, 380 - 80 * t, kGreen)) << t;
    }
}

TEST_F(ScreenToolTest, SelectDrawUndoRedoAndCopy) {
    auto tool = StartTool();
    SelectAndDraw(true);
    Click(ButtonX(0), kButtonY);  // undo the text
    Click(ButtonX(0), kButtonY);  // undo the arrow
    Click(ButtonX(8), kButtonY);  // redo the arrow
    Click(ButtonX(1), kButtonY);  // copy and quit
    EXPECT_EQ(tool->Wait(std::chrono::seconds(10)), 0) << tool->StandardError();
    GdkPixbuf* picture = ClipboardPicture();  // served on after the tool ended
    ASSERT_NE(picture, nullptr);
    ExpectPatternWithShapes(picture, false);  // the text was undone
    g_object_unref(picture);
}

TEST_F(ScreenToolTest, SavesInEveryFormatAndEmptiesTheClipboard) {
    // The same drawing copied: the picture every saved file must hold.
    auto copier = StartTool();
    SelectAndDraw(true);
    Click(ButtonX(1), kButtonY);
    ASSERT_EQ(copier->Wait(std::chrono::seconds(10)), 0);
    GdkPixbuf* reference = ClipboardPicture();
    ASSERT_NE(reference, nullptr);
    ExpectPatternWithShapes(reference, true);

    const std::string folder = home_.root() + "/saved/";
    fs::create_directories(folder);
    const struct {
        const char* typed;
        const char* saved;
        const char* format;
    } cases[] = {{"shot", "shot.PNG", "PNG"},
                 {"shot.JPG", "shot.JPG", "JPEG"},
                 {"shot.bmp", "shot.bmp", "BMP3"},
                 {"shot.gif", "shot.gif", "GIF"},
                 {"shot.tiff", "shot.tiff", "TIFF"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        auto tool = StartTool();
        SelectAndDraw(true);
        Click(ButtonX(2), kButtonY);  // save
        ASSERT_EQ(Sh("timeout 10 xdotool search --sync --onlyvisible --name '保存为' >/dev/null"),
                  0);
        Pause(500);
        Sh("xdotool type --delay 20 '" + folder + c.typed + "'");
        Pause(500);
        // The first Enter may only close the name completion.
        int exitCode = -1;
        for (int i = 0; i < 4 && (exitCode = tool->Wait(std::chrono::milliseconds(1500))) == -1;
             ++i) {
            Sh("xdotool key Return");
        }
        EXPECT_EQ(exitCode, 0) << tool->StandardError();
        const std::string path = folder + c.saved;
        EXPECT_EQ(Output("identify -format '%m %wx%h %z' '" + path + "'"),
                  std::string(c.format) + " 350x250 8");
        GdkPixbuf* saved = gdk_pixbuf_new_from_file(path.c_str(), nullptr);
        ASSERT_NE(saved, nullptr);
        // JPEG is lossy; the others hold the clipboard's pixels exactly (the GIF palette holds
        // every colour of this picture, fewer than 256).
        if (std::string(c.format) != "JPEG") {  // BMP3: the 24-bit Windows bitmap
            int differ = 0;
            for (int y = 0; y < 250; ++y) {
                for (int x = 0; x < 350; ++x) {
                    differ += !(PixelOf(saved, x, y) == PixelOf(reference, x, y));
                }
            }
            EXPECT_EQ(differ, 0);
        }
        g_object_unref(saved);
        GdkPixbuf* left = ClipboardPicture();
        EXPECT_EQ(left, nullptr);  // emptied after the save
        if (left) {
            g_object_unref(left);
        }
    }
    g_object_unref(reference);
}

TEST_F(ScreenToolTest, OneCopyAtATimeAndQuitPaths) {
    auto first = StartTool();
    testing::ChildProcess second({(programDir_ / "zvScreen").string(), "-o"}, Environment());
    EXPECT_EQ(second.Wait(std::chrono::seconds(5)), 0);
    EXPECT_EQ(Output("xdotool search --onlyvisible --name '^zvScreen$' | wc -l"), "1\n");
    Select();
    Click(300, 300, 3);  // right click inside the selection: nothing
    EXPECT_EQ(first->Wait(std::chrono::milliseconds(500)), -1);
    Click(50, 50, 3);  // outside: quit without a result
    EXPECT_EQ(first->Wait(std::chrono::seconds(5)), 0);

    auto third = StartTool();  // the lock went with the first copy
    Sh("xdotool key Escape");
    EXPECT_EQ(third->Wait(std::chrono::seconds(5)), 0);
    GdkPixbuf* none = ClipboardPicture();
    EXPECT_EQ(none, nullptr);
    if (none) {
        g_object_unref(none);
    }
}

TEST_F(ScreenToolTest, CapScreenFromThePageHidesRunsAndShowsAgain) {
    InstallPage(PageSource("screen.html"));
    std::atomic<bool> hiddenWhileRunning{false};
    std::thread user([&] {
        if (Sh("timeout 15 xdotool search --sync --onlyvisible --name '^zvScreen$' >/dev/null") !=
            0) {
            return;
        }
        hiddenWhileRunning =
            Output("xdotool search --onlyvisible --class ZV2_4TQM 2>/dev/null").empty();
        Pause(300);
        Drag(kLeft, kTop, kRight, kBottom);
        Click(ButtonX(1), kButtonY);  // copy and quit
    });
    const Outcome out = Run({}, Environment());
    user.join();
    EXPECT_EQ(out.exitCode, 1) << out.standardError;
    EXPECT_TRUE(hiddenWhileRunning);
    ASSERT_EQ(out.log.size(), 3u) << Joined(out.log);
    EXPECT_EQ(out.log[0].rfind("back visible=1", 0), 0u) << out.log[0];
    EXPECT_EQ(out.log[2], "given /given.bmp");
    const std::string file = out.log[1].substr(5);
    EXPECT_EQ(file.rfind(home_.home() + "/.config/", 0), 0u) << file;
    EXPECT_EQ(Output("identify -format '%m %wx%h' '" + file + "'"), "BMP3 350x250");
    GdkPixbuf* picture = gdk_pixbuf_new_from_file(file.c_str(), nullptr);
    ASSERT_NE(picture, nullptr);
    int differ = 0;
    for (int y = kTop; y < kBottom; ++y) {
        for (int x = kLeft; x < kRight; ++x) {
            differ += !(PixelOf(picture, x - kLeft, y - kTop) == PatternAt(x, y));
        }
    }
    EXPECT_EQ(differ, 0);  // the screen under the hidden window
    g_object_unref(picture);
}

TEST_F(ScreenToolTest, SaveThatFailsTellsAndKeepsThePictureOnTheClipboard) {
    auto tool = StartTool();
    Select();
    Click(ButtonX(2), kButtonY);
    ASSERT_EQ(Sh("timeout 10 xdotool search --sync --onlyvisible --name '保存为' >/dev/null"), 0);
    Pause(500);
    Sh("xdotool type --delay 20 /proc/shot.png");  // no file can be made there, even by root
    Pause(500);
    bool told = false;
    for (int i = 0; i < 4 && !told; ++i) {
        Sh("xdotool key Return");
        told = Sh("timeout 2 xdotool search --sync --onlyvisible --name '^错误$' >/dev/null") == 0;
    }
    ASSERT_TRUE(told);
    Sh("xdotool key Return");  // OK
    EXPECT_EQ(tool->Wait(std::chrono::seconds(5)), 0);
    GdkPixbuf* picture = ClipboardPicture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(gdk_pixbuf_get_width(picture), kRight - kLeft);
    g_object_unref(picture);
}

// A port on 127.0.0.1 that nobody uses right now.
TEST_F(ScreenToolTest, ScreenshotButtonOfTheBundledPageSendsThePicture) {
    // The bundled page as shipped, with the harness and the driver; the one colleague is this
    // program itself on 127.0.0.1, so the picture comes back through the receive server.
    InstallBundledPage(programDir_, "screenshot_driver.js");
    const std::string port = std::to_string(FreeLoopbackPort());
    const std::string data = home_.home() + "/.config/zv/data/";
    const std::string saveDir = home_.root() + "/recv/";
    fs::create_directories(data);
    fs::create_directories(saveDir);
    testing::WriteFile(data + "config.ini",
                       "[client]\nclientport=" + port + "\n[server]\nserverport=" + port +
                           "\nsavedir=" + saveDir +
                           "\n[dll]\nisAnswer=0\nuserId=1001\nuserName=zhang\n");
    testing::WriteFile(data + "colleagues.xml",
                       "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<colleagues><colleague>"
                       "<name>zhang</name><id>1001</id><address>127.0.0.1</address><port>" +
                           port + "</port><folder></folder></colleague></colleagues>");
    std::thread user([&] {
        if (Sh("timeout 15 xdotool search --sync --onlyvisible --name '^zvScreen$' >/dev/null") ==
            0) {
            Pause(300);
            Drag(kLeft, kTop, kRight, kBottom);
            ToolbarShown();
            Click(ButtonX(1), kButtonY);
        }
    });
    const Outcome out = Run({}, Environment());
    user.join();
    const std::string all = Joined(out.log) + out.standardError;
    EXPECT_EQ(out.exitCode, 0) << all;
    ASSERT_GE(out.log.size(), 4u) << all;
    EXPECT_EQ(out.log[0], "button 截图 false");
    std::string received;
    for (const std::string& line : out.log) {
        if (line.rfind("receive 1 ", 0) == 0) {
            received = line.substr(10);
        }
    }
    ASSERT_EQ(received.rfind(saveDir + "zhang/", 0), 0u) << all;
    GdkPixbuf* picture = gdk_pixbuf_new_from_file(received.c_str(), nullptr);
    ASSERT_NE(picture, nullptr) << received;
    EXPECT_EQ(gdk_pixbuf_get_width(picture), kRight - kLeft);
    int differ = 0;
    for (int y = kTop; y < kBottom; ++y) {
        for (int x = kLeft; x < kRight; ++x) {
            differ += !(PixelOf(picture, x - kLeft, y - kTop) == PatternAt(x, y));
        }
    }
    EXPECT_EQ(differ, 0);
    g_object_unref(picture);
}

}  // namespace
}  // namespace zv::e2e
