/*
 * Drives the editor's logic only through its pointer, toolbar and key methods, and checks both the
 * Outcome each call returns and the state it exposes afterwards. Each test gets a fresh Editor on
 * a 1280×800 screen whose history holds one picture. A left drag in Draw mode makes the selection
 * and switches to Move mode. After that, drags resize through handles or, with a tool chosen, make
 * shapes and text held inside the selection. Commit adds pictures for undo and redo to step
 * through, and undoing past the first one drops the selection.
 */
#include <gtest/gtest.h>

#include "screen/logic/editor.h"

namespace zv::screen {
namespace {

constexpr int kRight = 3;

class EditorTest : public ::testing::Test {
protected:
    // With a 240-wide, 28-high toolbar, a selection ending at x 300, y 250 puts the toolbar at
    // {300 - 240, 250 + 4} = {60, 254}.
    EditorTest() : editor_(Rect{0, 0, 1280, 800}, Point{240, 28}, Point{200, 40}, 1 << 20) {
        // The first picture is four bytes of 1, which is how the undo test recognises it later.
        editor_.Start(History::Bytes(4, 1));
    }
    // Drags with the left button from a to b.
    Outcome Drag(Point a, Point b) {
        // The midpoint motion gives the editor a move between press and release. The release's
        // Outcome is returned because it carries what the drag produced.
        editor_.Press(kLeftButton, a);
        editor_.Motion(Point{(a.x + b.x) / 2, (a.y + b.y) / 2});
        editor_.Motion(b);
        return editor_.Release(kLeftButton, b);
    }
    // Leaves the selection {100, 100, 200, 150}, with right edge 300 and bottom 250.
    void Select() { Drag(Point{100, 100}, Point{300, 250}); }

    Editor editor_;
};

TEST_F(EditorTest, DraggingSelectsAndPlacesHandlesAndToolbar) {
    EXPECT_EQ(editor_.mode(), Editor::Mode::Draw);
    editor_.Press(kLeftButton, Point{300, 250});
    EXPECT_TRUE(editor_.selecting());
    editor_.Motion(Point{100, 100});
    EXPECT_EQ(editor_.selection(), (Rect{100, 100, 200, 150}));  // follows the pointer
    EXPECT_FALSE(editor_.handlesShown());
    editor_.Release(kLeftButton, Point{100, 100});
    EXPECT_EQ(editor_.mode(), Editor::Mode::Move);
    EXPECT_FALSE(editor_.selecting());
    EXPECT_TRUE(editor_.handlesShown());
    EXPECT_TRUE(editor_.toolbarShown());
    EXPECT_EQ(editor_.toolbarPlace(), (Point{60, 254}));
}

TEST_F(EditorTest, EmptyOrOffScreenSelections) {
    Drag(Point{500, 500}, Point{500, 500});
    EXPECT_FALSE(editor_.hasSelection());
    EXPECT_EQ(editor_.mode(), Editor::Mode::Draw);
    Drag(Point{500, 500}, Point{700, 500});  // zero height
    EXPECT_FALSE(editor_.hasSelection());
    // The end point is held on the screen: 3000 becomes 1280 and -50 becomes 0, giving x
    // 1200..1280 and y 0..700.
    Drag(Point{1200, 700}, Point{3000, -50});
    EXPECT_EQ(editor_.selection(), (Rect{1200, 0, 80, 700}));
    EXPECT_EQ(editor_.mode(), Editor::Mode::Move);
}

TEST_F(EditorTest, OtherButtonsQuitOutsideTheSelectionOnly) {
    EXPECT_EQ(editor_.Release(kRight, Point{5, 5}).kind, Outcome::Quit);  // no selection yet
    Select();
    // A press outside the selection neither quits nor changes the selection. The release decides,
    // by whether it lands inside.
    EXPECT_EQ(editor_.Press(kRight, Point{5, 5}).kind, Outcome::Nothing);
    EXPECT_EQ(editor_.selection(), (Rect{100, 100, 200, 150}));
    EXPECT_EQ(editor_.Release(kRight, Point{150, 150}).kind, Outcome::Nothing);
    EXPECT_EQ(editor_.Release(kRight, Point{5, 5}).kind, Outcome::Quit);
    EXPECT_EQ(editor_.Escape().kind, Outcome::Quit);
}

TEST_F(EditorTest, ButtonsAndDoubleClick) {
    Select();
    // With no tool chosen, a double click inside copies and quits. Once a tool is chosen, the same
    // click is ignored.
    EXPECT_EQ(editor_.DoubleClick(kLeftButton, Point{5, 5}).kind, Outcome::Nothing);
    EXPECT_EQ(editor_.DoubleClick(kLeftButton, Point{150, 150}).kind, Outcome::CopyQuit);
    EXPECT_EQ(editor_.ToolbarClick(kCopyQuit).kind, Outcome::CopyQuit);
    EXPECT_EQ(editor_.ToolbarClick(kSave).kind, Outcome::Save);
    EXPECT_EQ(editor_.ToolbarClick(kQuit).kind, Outcome::Quit);
    editor_.ToolbarClick(kEllipseTool);
    EXPECT_EQ(editor_.DoubleClick(kLeftButton, Point{150, 150}).kind, Outcome::Nothing);
}

TEST_F(EditorTest, ToolButtonsShowAndHideTheSecondBar) {
    Select();
    editor_.ToolbarClick(kRectangleTool);
    EXPECT_TRUE(editor_.toolActive());
    EXPECT_EQ(editor_.currentToolTip(), "添加矩形");
    EXPECT_TRUE(editor_.barShown());
    // The second bar sits 3 pixels under the toolbar: 254 + 28 + 3 = 285.
    EXPECT_EQ(editor_.barPlace(), (Point{60, 254 + 28 + 3}));
    editor_.ToolbarClick(kRectangleTool);  // the same tool again hides its bar
    EXPECT_FALSE(editor_.barShown());
    EXPECT_TRUE(editor_.toolActive());
    editor_.ToolbarClick(kArrowTool);
    EXPECT_TRUE(editor_.barShown());
    EXPECT_EQ(editor_.currentToolTip(), "添加箭头");
    editor_.ChooseSwatch(13);
    EXPECT_EQ(editor_.colour(), (Rgb{0, 0, 255}));
    editor_.ChooseFontSize("20");
    EXPECT_EQ(editor_.fontSize(), "20");
}

TEST_F(EditorTest, ShapesStartStrictlyInsideAndEndHeldInTheSelection) {
    Select();  // 100,100 - 300,250
    editor_.ToolbarClick(kEllipseTool);
    // A press on the selection's left edge at x 100 is not strictly inside, so it neither draws
    // nor starts a new selection.
    EXPECT_EQ(Drag(Point{100, 150}, Point{200, 200}).kind, Outcome::Nothing);  // on the edge
    EXPECT_EQ(editor_.selection(), (Rect{100, 100, 200, 150}));  // and no new selection
    editor_.Press(kLeftButton, Point{150, 150});
    // The end point {900, 10} is held to the selection's right edge 300 and top edge 100.
    editor_.Motion(Point{900, 10});
    EXPECT_TRUE(editor_.drawing());
    EXPECT_EQ(editor_.Preview().to, (Point{300, 100}));
    const Outcome drawn = editor_.Release(kLeftButton, Point{900, 10});
    EXPECT_EQ(drawn.kind, Outcome::DrawShape);
    EXPECT_EQ(drawn.shape.tool, kEllipseTool);
    EXPECT_EQ(drawn.shape.from, (Point{150, 150}));
    EXPECT_EQ(drawn.shape.to, (Point{300, 100}));
    EXPECT_EQ(drawn.shape.colour, (Rgb{255, 0, 0}));
    EXPECT_FALSE(editor_.drawing());
}

TEST_F(EditorTest, TextTakesTwoReleases) {
    Select();
    editor_.ToolbarClick(kTextTool);
    // The first release only places the box at the press point. The second release, made
    // elsewhere, gives DrawText, and the box keeps its place.
    EXPECT_EQ(Drag(Point{120, 130}, Point{120, 130}).kind, Outcome::PlaceText);
    EXPECT_TRUE(editor_.textBoxShown());
    EXPECT_EQ(editor_.textBox(), (Rect{120, 130, kTextBoxWidth, 0}));
    // Asking for 10 keeps the starting width, while 60 widens the box.
    editor_.WidenTextBox(10);
    EXPECT_EQ(editor_.textBox().width, kTextBoxWidth);
    editor_.WidenTextBox(60);
    EXPECT_EQ(editor_.textBox().width, 60);
    EXPECT_EQ(Drag(Point{200, 200}, Point{200, 200}).kind, Outcome::DrawText);
    EXPECT_FALSE(editor_.textBoxShown());
    EXPECT_EQ(editor_.textBox().left, 120);  // drawn where the box was
}

TEST_F(EditorTest, HandlesResizeUnlessAToolHasDrawnAndUndoEndsInSelecting) {
    Select();
    editor_.ToolbarClick(kRectangleTool);
    // A handle with a tool active but nothing drawn: the tool is switched off.
    EXPECT_EQ(editor_.Press(kLeftButton, Point{300, 250}).kind, Outcome::Redraw);
    EXPECT_FALSE(editor_.toolActive());
    EXPECT_FALSE(editor_.toolbarShown());
    // Moving the bottom-right handle to 400,300 grows the selection to 300×200. The toolbar stays
    // hidden until the release.
    editor_.Motion(Point{400, 300});
    EXPECT_EQ(editor_.selection(), (Rect{100, 100, 300, 200}));
    editor_.Release(kLeftButton, Point{400, 300});
    EXPECT_TRUE(editor_.toolbarShown());

    editor_.ToolbarClick(kRectangleTool);
    Drag(Point{150, 150}, Point{200, 200});
    // Once a drawn picture is committed, the handle press at 400,300 no longer resizes the
    // selection.
    editor_.Commit(History::Bytes(4, 2));
    EXPECT_EQ(editor_.history().count(), 2);
    EXPECT_EQ(editor_.Press(kLeftButton, Point{400, 300}).kind, Outcome::Nothing);  // ignored
    editor_.Release(kLeftButton, Point{400, 300});
    EXPECT_EQ(editor_.selection(), (Rect{100, 100, 300, 200}));

    EXPECT_EQ(editor_.ToolbarClick(kRedo).kind, Outcome::Nothing);
    Outcome undo = editor_.ToolbarClick(kUndo);
    ASSERT_EQ(undo.kind, Outcome::ShowPicture);
    EXPECT_EQ((*undo.picture)[0], 1);
    Outcome redo = editor_.ToolbarClick(kRedo);
    ASSERT_EQ(redo.kind, Outcome::ShowPicture);
    EXPECT_EQ((*redo.picture)[0], 2);
    editor_.ToolbarClick(kUndo);
    // The second undo goes past the first picture. The editor answers Redraw and goes back to Draw
    // mode with no selection, tool or toolbar, and one snapshot is left.
    EXPECT_EQ(editor_.ToolbarClick(kUndo).kind, Outcome::Redraw);
    EXPECT_EQ(editor_.mode(), Editor::Mode::Draw);
    EXPECT_FALSE(editor_.hasSelection());
    EXPECT_FALSE(editor_.toolActive());
    EXPECT_FALSE(editor_.toolbarShown());
    EXPECT_EQ(editor_.history().count(), 1);
}

}  // namespace
}  // namespace zv::screen
