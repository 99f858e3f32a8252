#pragma once

#include <array>
#include <string>
#include <string_view>

#include "screen/logic/geometry.h"
#include "screen/logic/history.h"
#include "screen/logic/palette.h"

namespace zv::screen {

/// The toolbar buttons by index; the tooltip text is also a tool's identity.
enum ToolbarButton {
    kUndo = 0,
    kCopyQuit = 1,
    kSave = 2,
    kQuit = 3,
    kArrowTool = 4,
    kTextTool = 5,
    kEllipseTool = 6,
    kRectangleTool = 7,
    kRedo = 8,
};
inline constexpr int kToolbarButtons = 9;
inline constexpr std::array<std::string_view, kToolbarButtons> kToolbarTips = {
    "撤销", "复制退出", "保存", "退出截屏", "添加箭头", "添加文字", "添加椎圆", "添加矩形", "重做"};

/// The colour swatches: 0-7 the upper row, 8-15 the lower row; the current colour is shown
/// apart (initially red).
inline constexpr int kSwatches = 16;
inline constexpr std::array<Rgb, kSwatches> kSwatchColours = {{
    {0, 0, 0},
    {128, 128, 128},
    {192, 0, 0},
    {192, 192, 0},
    {0, 128, 0},
    {0, 0, 128},
    {128, 0, 128},
    {0, 128, 128},
    {255, 255, 255},
    {192, 192, 192},
    {255, 0, 0},
    {255, 255, 0},
    {0, 255, 0},
    {0, 0, 255},
    {255, 0, 255},
    {0, 255, 255},
}};

/// Head length of a drawn arrow.
inline constexpr double kArrowHead = 10;
/// Width of a freshly placed text box.
inline constexpr int kTextBoxWidth = 25;

/// Mouse buttons as the toolkit numbers them.
inline constexpr int kLeftButton = 1;

/// A shape to draw for good (or to preview): the tool's button index, two points, a colour.
struct Shape {
    int tool = -1;
    Point from;
    Point to;
    Rgb colour;
};

/// What the window has to do after an event.
struct Outcome {
    enum Kind {
        Nothing,      ///< no visible change
        Redraw,       ///< state changed: repaint the overlays
        Quit,         ///< end without a result
        CopyQuit,     ///< put the selection on the clipboard and end
        Save,         ///< put the selection on the clipboard and offer to save it
        DrawShape,    ///< draw `shape` for good, then call Commit with the new picture
        PlaceText,    ///< show the text box at the editor's textBox place, focused
        DrawText,     ///< draw the text box's text at its place, hide it, then Commit
        ShowPicture,  ///< make `picture` the background (undo, redo)
    };
    Outcome() = default;
    explicit Outcome(Kind k, const History::Bytes* shown = nullptr) : kind(k), picture(shown) {}

    Kind kind = Nothing;
    Shape shape;
    const History::Bytes* picture = nullptr;
};

/// The capture window's state and rules, free of any toolkit: selecting and resizing the
/// rectangle, the toolbar and the second bar, the four drawing tools, undo and redo. The window
/// feeds it the mouse and the buttons and carries out the outcomes.
class Editor {
public:
    enum class Mode { Draw, Move };

    /// screen: the whole frozen picture; toolbar and bar sizes in pixels; historyBudget: bytes
    /// the undo snapshots may hold together.
    Editor(Rect screen, Point toolbarSize, Point barSize, size_t historyBudget);

    /// The frozen screen becomes snapshot 1.
    void Start(History::Bytes frozen);
    /// The picture after a drawn shape or text becomes the next snapshot.
    void Commit(History::Bytes picture);

    Outcome Press(int button, Point p);
    Outcome Motion(Point p);
    Outcome Release(int button, Point p);
    Outcome DoubleClick(int button, Point p);
    Outcome ToolbarClick(int index);
    Outcome Escape() { return Outcome(Outcome::Quit); }
    /// A swatch becomes the current colour.
    void ChooseSwatch(int index);
    /// The font size chosen in the list (the text as shown).
    void ChooseFontSize(std::string size) { fontSize_ = std::move(size); }
    /// The text box widened to fit its text.
    void WidenTextBox(int width);

    // What the window shows.
    Mode mode() const { return mode_; }
    bool selecting() const { return selecting_; }
    bool hasSelection() const { return frameShown_; }
    const Rect& selection() const { return selection_; }
    bool handlesShown() const { return handlesShown_; }
    bool toolbarShown() const { return toolbarShown_; }
    Point toolbarPlace() const { return toolbarPlace_; }
    bool barShown() const { return barShown_; }
    Point barPlace() const { return barPlace_; }
    bool toolActive() const { return toolActive_; }
    int currentTool() const { return currentTool_; }
    std::string_view currentToolTip() const;
    bool drawing() const { return drawing_; }
    /// The shape being dragged (meaningful while drawing()).
    Shape Preview() const;
    Rgb colour() const { return colour_; }
    const std::string& fontSize() const { return fontSize_; }
    bool textBoxShown() const { return textBoxShown_; }
    const Rect& textBox() const { return textBox_; }
    int resizing() const { return resizeHandle_; }
    const History& history() const { return history_; }

private:
    void ShowToolbar();
    void BackToSelecting();
    Shape CurrentShape(Point end) const;

    Rect screen_;
    Point toolbarSize_;
    Point barSize_;
    History history_;

    Mode mode_ = Mode::Draw;
    bool selecting_ = false;
    Point anchor_;  // where the selection being drawn started
    bool frameShown_ = false;
    Rect selection_;
    bool handlesShown_ = false;
    int resizeHandle_ = -1;  // the handle being dragged
    Rect dragOrigin_;        // the selection when that drag began
    bool toolbarShown_ = false;
    Point toolbarPlace_;
    bool barShown_ = false;
    Point barPlace_;
    Point pressPoint_;  // last press inside the selection
    bool toolActive_ = false;
    int currentTool_ = -1;
    int lastButton_ = -1;
    bool drawing_ = false;
    Point start_;
    Point pointer_;
    Rgb colour_ = Rgb{255, 0, 0};
    std::string fontSize_ = "11";
    bool textBoxShown_ = false;
    Rect textBox_;
};

}  // namespace zv::screen
