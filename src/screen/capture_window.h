#pragma once

#include <gtk/gtk.h>

#include <array>
#include <memory>
#include <string>

#include "screen/clipboard_picture.h"
#include "screen/logic/editor.h"

namespace zv::screen {

/// The tool's one window: the frozen screen full size, the selection frame with its handles and
/// labels, the toolbar, the second bar (colours, font size) and the text box. It forwards the
/// mouse and the buttons to the Editor and carries out what it answers.
class CaptureWindow {
public:
    /// picture: the frozen screen. showNotice: the start-up notice is shown first.
    CaptureWindow(GdkPixbuf* picture, bool showNotice, std::string programDirectory);
    ~CaptureWindow();
    CaptureWindow(const CaptureWindow&) = delete;
    CaptureWindow& operator=(const CaptureWindow&) = delete;

    /// Shows the window and runs until one of the quit paths; a picture left on the clipboard is
    /// then handed over so that it outlives the tool.
    void Run();

private:
    void BuildToolbar();
    void BuildColourBar();
    void Apply(const Outcome& outcome);
    void Sync();
    void DrawShape(cairo_t* cr, const Shape& shape) const;
    void DrawTextBox();
    void Snapshot();
    void ShowPicture(const History::Bytes& bytes);
    GdkPixbuf* SelectionPicture() const;
    void CopyToClipboard();
    void Save();
    void Quit(bool keepClipboard);
    void UpdateCursor(Point p);
    void UpdateTextBoxStyle();

    static gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer self);
    static gboolean OnPress(GtkWidget*, GdkEventButton* event, gpointer self);
    static gboolean OnRelease(GtkWidget*, GdkEventButton* event, gpointer self);
    static gboolean OnMotion(GtkWidget*, GdkEventMotion* event, gpointer self);
    static gboolean OnKey(GtkWidget*, GdkEventKey* event, gpointer self);
    static void OnTextChanged(GtkEditable*, gpointer self);
    static void OnFontSize(GtkComboBox*, gpointer self);

    std::string programDirectory_;
    bool showNotice_;
    int width_;
    int height_;
    cairo_surface_t* surface_ = nullptr;  // the picture as shown, annotations included
    std::unique_ptr<Editor> editor_;
    ClipboardPicture clipboard_;
    bool keepClipboard_ = false;

    GtkWidget* window_ = nullptr;
    GtkWidget* fixed_ = nullptr;
    GtkWidget* area_ = nullptr;
    GtkWidget* toolbar_ = nullptr;
    GtkWidget* bar_ = nullptr;
    GtkWidget* currentSwatch_ = nullptr;
    GtkWidget* fontSizes_ = nullptr;
    GtkWidget* textEdit_ = nullptr;
    GtkCssProvider* textStyle_ = nullptr;
    GdkCursor* toolCursor_ = nullptr;
    Point pointer_;
    Rgb pointerColour_;
    std::array<int, kSwatches> swatchIndex_{};
};

}  // namespace zv::screen
