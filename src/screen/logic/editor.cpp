/*
 * Holds the capture window's state machine without any toolkit calls. Press, Motion and Release
 * drive three kinds of drag: drawing a new selection (selecting_), resizing through a handle
 * (resizeHandle_ >= 0), and dragging a shape (drawing_); Motion checks them in that order. Each
 * event returns an Outcome that the window carries out. After DrawShape or DrawText, the window is
 * expected to call Commit with the rendered picture so that History gains a snapshot. Start must
 * come first, because it seeds History with the frozen screen.
 */
#include "screen/logic/editor.h"

#include "screen/logic/layout.h"

namespace zv::screen {

Editor::Editor(Rect screen, Point toolbarSize, Point barSize, size_t historyBudget)
    : screen_(screen), toolbarSize_(toolbarSize), barSize_(barSize), history_(historyBudget) {}

// History is reset to the frozen picture, then every overlay is hidden.
void Editor::Start(History::Bytes frozen) {
    history_.Reset(std::move(frozen));
    BackToSelecting();
}

void Editor::Commit(History::Bytes picture) {
    history_.Push(std::move(picture));
}

std::string_view Editor::currentToolTip() const {
    // Tool indices are toolbar button indices, so they index the tips directly; with no tool (-1)
    // the view is empty.
    return currentTool_ >= 0 ? kToolbarTips[currentTool_] : std::string_view();
}

Shape Editor::CurrentShape(Point end) const {
    // The end point is clamped into the selection, so a drag that leaves the frame still yields a
    // shape inside it; start_ was already strictly inside.
    return Shape{currentTool_, start_, ClampInto(end, selection_), colour_};
}

Shape Editor::Preview() const {
    return CurrentShape(pointer_);
}

void Editor::ShowToolbar() {
    // Recomputed after every change of the selection, so the toolbar follows the frame.
    toolbarPlace_ = PlaceToolbar(selection_, toolbarSize_.x, toolbarSize_.y, screen_.height);
    toolbarShown_ = true;
}

// Selection, colour, font size and history are kept. Because frameShown_ becomes false, the next
// left press starts a new selection.
void Editor::BackToSelecting() {
    mode_ = Mode::Draw;
    selecting_ = false;
    frameShown_ = false;
    handlesShown_ = false;
    resizeHandle_ = -1;
    toolbarShown_ = false;
    barShown_ = false;
    toolActive_ = false;
    currentTool_ = -1;
    drawing_ = false;
    textBoxShown_ = false;
}

Outcome Editor::Press(int button, Point p) {
    if (button != kLeftButton) {
        return {};  // the other buttons act on release
    }
    // In Move mode a handle under the press wins over drawing. With a tool active and more than
    // one snapshot in the history, the press is ignored. Otherwise tools and bars are dropped and
    // the history is cut with CutToFirst before the resize drag starts.
    if (frameShown_ && mode_ == Mode::Move) {
        const int handle = HandleAt(selection_, p);
        if (handle >= 0) {
            if (toolActive_ && history_.count() > 1) {
                return {};
            }
            toolActive_ = false;
            currentTool_ = -1;
            toolbarShown_ = false;
            barShown_ = false;
            textBoxShown_ = false;
            history_.CutToFirst();
            resizeHandle_ = handle;
            dragOrigin_ = selection_;
            return Outcome(Outcome::Redraw);
        }
        if (toolActive_) {
            // Edges are excluded: a press exactly on the frame line draws nothing.
            if (!selection_.ContainsStrictly(p)) {
                return {};
            }
            drawing_ = true;
            start_ = pointer_ = p;
            return Outcome(Outcome::Redraw);
        }
        // With no tool, a press inside the frame is only remembered.
        if (selection_.Contains(p)) {
            pressPoint_ = p;
            return {};
        }
    }
    // A press that reaches here with a tool active is ignored, so it does not discard the
    // selection.
    if (toolActive_) {
        return {};
    }
    // A new selection starts here.
    anchor_ = ClampInto(p, screen_);
    selection_ = Rect{anchor_.x, anchor_.y, 0, 0};
    frameShown_ = true;
    handlesShown_ = false;
    mode_ = Mode::Draw;
    selecting_ = true;
    return Outcome(Outcome::Redraw);
}

Outcome Editor::Motion(Point p) {
    if (selecting_) {
        // Spanned lets the drag go in any direction: anchor (100,100) and pointer (40,160) give
        // Rect{40,100,60,60}.
        selection_ = Spanned(anchor_, ClampInto(p, screen_));
        return Outcome(Outcome::Redraw);
    }
    if (resizeHandle_ >= 0) {
        selection_ = DragHandle(dragOrigin_, resizeHandle_, p, screen_);
        return Outcome(Outcome::Redraw);
    }
    if (drawing_) {
        // Kept unclamped; CurrentShape clamps it when previewing.
        pointer_ = p;
        return Outcome(Outcome::Redraw);
    }
    return {};
}

Outcome Editor::Release(int button, Point p) {
    if (button != kLeftButton) {
        // A right or middle release quits, unless a selection is being drawn or the point lies
        // inside the shown frame.
        const bool inside = frameShown_ && selection_.Contains(p);
        if (!selecting_ && !inside) {
            return Outcome(Outcome::Quit);
        }
        return {};
    }
    if (selecting_) {
        selecting_ = false;
        selection_ = Spanned(anchor_, ClampInto(p, screen_));
        // Zero width or height, e.g. a purely horizontal drag, also counts as no selection.
        if (selection_.empty()) {
            // A click without a drag selects nothing: selecting goes on.
            frameShown_ = false;
            return Outcome(Outcome::Redraw);
        }
        mode_ = Mode::Move;
        handlesShown_ = true;
        ShowToolbar();
        return Outcome(Outcome::Redraw);
    }
    if (resizeHandle_ >= 0) {
        selection_ = DragHandle(dragOrigin_, resizeHandle_, p, screen_);
        if (selection_.empty()) {
            selection_ = dragOrigin_;  // a frame without area is not taken
        }
        resizeHandle_ = -1;
        ShowToolbar();
        return Outcome(Outcome::Redraw);
    }
    if (!drawing_) {
        return {};
    }
    drawing_ = false;
    Outcome outcome;
    // The shape uses the release point clamped into the selection.
    outcome.shape = CurrentShape(p);
    if (currentTool_ != kTextTool) {
        outcome.kind = Outcome::DrawShape;
        return outcome;
    }
    // The text tool alternates: the first finished drag places a box at the shape's end,
    // kTextBoxWidth wide and 0 high; the next finished drag asks for the text to be drawn and
    // hides the box.
    if (!textBoxShown_) {
        textBox_ = Rect{outcome.shape.to.x, outcome.shape.to.y, kTextBoxWidth, 0};
        textBoxShown_ = true;
        outcome.kind = Outcome::PlaceText;
        return outcome;
    }
    textBoxShown_ = false;
    outcome.kind = Outcome::DrawText;
    return outcome;
}

Outcome Editor::DoubleClick(int button, Point p) {
    // Copying by double-click needs Move mode, no active tool, and a point inside the frame.
    if (button == kLeftButton && !toolActive_ && frameShown_ && mode_ == Mode::Move &&
        selection_.Contains(p)) {
        return Outcome(Outcome::CopyQuit);
    }
    return {};
}

void Editor::ChooseSwatch(int index) {
    // Out-of-range indices leave the colour unchanged.
    if (index >= 0 && index < kSwatches) {
        colour_ = kSwatchColours[index];
    }
}

void Editor::WidenTextBox(int width) {
    // The box only grows, never shrinks.
    if (width > textBox_.width) {
        textBox_.width = width;
    }
}

Outcome Editor::ToolbarClick(int index) {
    // A second click on the same tool while the bar is shown hides the bar, but the tool stays
    // active. For example, arrow then arrow hides it, while arrow then text re-places and shows
    // it.
    const int previous = lastButton_;
    lastButton_ = index;
    switch (index) {
        case kUndo:
            if (const History::Bytes* picture = history_.Undo()) {
                return Outcome(Outcome::ShowPicture, picture);
            }
            // When Undo returns no picture, the editor goes back to selecting.
            BackToSelecting();
            return Outcome(Outcome::Redraw);
        case kRedo:
            if (const History::Bytes* picture = history_.Redo()) {
                return Outcome(Outcome::ShowPicture, picture);
            }
            return {};
        case kCopyQuit:
            return Outcome(Outcome::CopyQuit);
        case kSave:
            return Outcome(Outcome::Save);
        case kQuit:
            return Outcome(Outcome::Quit);
        case kArrowTool:
        case kTextTool:
        case kEllipseTool:
        case kRectangleTool:
            if (barShown_ && previous == index) {
                barShown_ = false;
            } else {
                barPlace_ =
                    PlaceToolBar2(toolbarPlace_, toolbarSize_.y, barSize_.y, screen_.height);
                barShown_ = true;
            }
            toolActive_ = true;
            currentTool_ = index;
            return Outcome(Outcome::Redraw);
        default:
            return {};
    }
}

}  // namespace zv::screen
