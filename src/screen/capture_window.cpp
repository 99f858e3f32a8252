/*
 * Runs the full-screen capture editor over a frozen picture of the screen. The picture is copied
 * into a cairo image surface, shown by a drawing area with a toolbar, a colour bar and a text
 * entry laid over it on a GtkFixed. Every mouse, key and button event goes to Editor, which holds
 * the selection, mode and undo history and answers with an Outcome that Apply carries out, then
 * Sync places the widgets where the editor says. Shapes and text are burnt into the surface and
 * snapshotted into the history; ShowPicture outcomes copy a snapshot back. Run blocks in gtk_main
 * until Quit, then hands over the clipboard picture when asked to keep it.
 */
#include "screen/capture_window.h"

#include <cstdlib>
#include <cstring>

#include "screen/artwork.h"
#include "screen/logic/layout.h"
#include "screen/logic/save_format.h"
#include "screen/picture_file.h"

namespace zv::screen {
namespace {

// Bytes the undo snapshots may hold together: about seven full 4K screens.
constexpr size_t kHistoryBudget = size_t{256} << 20;
// Shown once in a modal dialog by Run when showNotice is set.
constexpr const char* kNotice = "本程序是 zvfile 的附属模块 [负责抓屏截图]";
// The offered sizes; the entry also takes typed sizes, which OnFontSize limits to 1 to 400.
constexpr const char* kFontSizes[] = {"8",  "9",  "10", "11", "12", "14", "16",
                                      "18", "20", "24", "28", "36", "48", "72"};
constexpr int kSwatchSize = 12;
constexpr int kCurrentSwatchSize = 26;

// The frame and handles of the selection.
constexpr double kFrameRgb[] = {0.0, 0.55, 1.0};

// Added for the whole screen; its selectors match widget names, so both bars (each named
// zvscreen-bar) and the text entry pick it up.
const char* kStyle =
    "#zvscreen-bar { background: #f4f5f7; border: 1px solid #8a96a3; padding: 1px; }"
    "#zvscreen-bar button { padding: 0; border-width: 0; min-width: 24px; min-height: 24px;"
    " border-radius: 2px; }"
    "#zvscreen-text { padding: 0 1px; min-height: 0; border: 1px solid #4c8fd8;"
    " background: rgba(255,255,255,0.85); }";

// Reads back the integer stored under "zv-index"; a widget without one gives 0.
int IndexOf(GtkWidget* widget) {
    return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), "zv-index"));
}

void SetRgb(cairo_t* cr, Rgb c) {
    cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0);
}

// One handler for every toolbar icon: the index stored on the icon picks the picture.
gboolean DrawIcon(GtkWidget* widget, cairo_t* cr, gpointer) {
    DrawToolbarIcon(cr, IndexOf(widget));
    return TRUE;
}

// A label on a light box: the size and colour labels.
void DrawLabel(cairo_t* cr, double x, double y, const std::string& text, double& height) {
    // The box is as wide as the text's advance plus 4 pixels each side and 16 pixels high; height
    // is returned so the caller can stack the next label below.
    cairo_text_extents_t extents;
    cairo_select_font_face(cr, "Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 12);
    cairo_text_extents(cr, text.c_str(), &extents);
    height = 16;
    cairo_set_source_rgba(cr, 0.1, 0.1, 0.1, 0.75);
    cairo_rectangle(cr, x, y, extents.x_advance + 8, height);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_move_to(cr, x + 4, y + 12);
    cairo_show_text(cr, text.c_str());
}

}  // namespace

// The toolbar and colour bar are measured before Editor is made, because the editor needs their
// sizes to place them; the first snapshot comes last, once the editor exists.
CaptureWindow::CaptureWindow(GdkPixbuf* picture, bool showNotice, std::string programDirectory)
    : programDirectory_(std::move(programDirectory)),
      showNotice_(showNotice),
      width_(gdk_pixbuf_get_width(picture)),
      height_(gdk_pixbuf_get_height(picture)) {
    // RGB24 keeps each pixel as 4 bytes with an unused top byte, which OnMotion relies on when it
    // reads red, green and blue from bits 16, 8 and 0. The SOURCE operator replaces pixels rather
    // than blending them.
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_, height_);
    cairo_t* cr = cairo_create(surface_);
    gdk_cairo_set_source_pixbuf(cr, picture, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);

    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, kStyle, -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);

    // Undecorated, kept above, placed at 0,0 and sized to the picture so the frozen screen lines
    // up with the real one before Run makes it fullscreen.
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_set_name(window_, "form1");
    gtk_window_set_title(GTK_WINDOW(window_), "zvScreen");
    gtk_window_set_decorated(GTK_WINDOW(window_), FALSE);
    gtk_window_move(GTK_WINDOW(window_), 0, 0);
    gtk_window_set_default_size(GTK_WINDOW(window_), width_, height_);
    gtk_window_set_keep_above(GTK_WINDOW(window_), TRUE);
    g_signal_connect(window_, "key-press-event", G_CALLBACK(OnKey), this);
    // Closing the window quits without keeping the clipboard; returning TRUE stops GTK from
    // destroying the window, which Run destroys itself.
    g_signal_connect(window_, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) {
                         static_cast<CaptureWindow*>(self)->Quit(false);
                         return TRUE;
                     }),
                     this);

    // The drawing area is put first, so the bars and the entry placed later lie above it at
    // absolute pixel positions.
    fixed_ = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(window_), fixed_);
    area_ = gtk_drawing_area_new();
    gtk_widget_set_size_request(area_, width_, height_);
    gtk_widget_add_events(
        area_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK);
    g_signal_connect(area_, "draw", G_CALLBACK(OnDraw), this);
    g_signal_connect(area_, "button-press-event", G_CALLBACK(OnPress), this);
    g_signal_connect(area_, "button-release-event", G_CALLBACK(OnRelease), this);
    g_signal_connect(area_, "motion-notify-event", G_CALLBACK(OnMotion), this);
    gtk_fixed_put(GTK_FIXED(fixed_), area_, 0, 0);

    BuildToolbar();
    BuildColourBar();

    textEdit_ = gtk_entry_new();
    gtk_widget_set_name(textEdit_, "zvscreen-text");
    gtk_entry_set_has_frame(GTK_ENTRY(textEdit_), FALSE);
    // The entry starts one character wide; OnTextChanged widens it as text is typed.
    gtk_entry_set_width_chars(GTK_ENTRY(textEdit_), 1);
    // A provider on the entry alone, one step above the screen-wide style, so UpdateTextBoxStyle
    // can reload font and colour without touching other widgets.
    textStyle_ = gtk_css_provider_new();
    gtk_style_context_add_provider(gtk_widget_get_style_context(textEdit_),
                                   GTK_STYLE_PROVIDER(textStyle_),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
    g_signal_connect(textEdit_, "changed", G_CALLBACK(OnTextChanged), this);
    gtk_fixed_put(GTK_FIXED(fixed_), textEdit_, 0, 0);
    // Keeps Run's show_all from showing the entry; only a PlaceText outcome shows it.
    gtk_widget_set_no_show_all(textEdit_, TRUE);

    // Both bars are shown once only so their preferred sizes can be read, then marked no_show_all
    // so that from then on only Sync shows them.
    GtkRequisition toolbarSize, barSize;
    gtk_widget_show_all(toolbar_);
    gtk_widget_show_all(bar_);
    gtk_widget_get_preferred_size(toolbar_, nullptr, &toolbarSize);
    gtk_widget_get_preferred_size(bar_, nullptr, &barSize);
    gtk_widget_set_no_show_all(toolbar_, TRUE);
    gtk_widget_set_no_show_all(bar_, TRUE);
    editor_ = std::make_unique<Editor>(Rect{0, 0, width_, height_},
                                       Point{toolbarSize.width, toolbarSize.height},
                                       Point{barSize.width, barSize.height}, kHistoryBudget);
    Snapshot();  // snapshot 1: the frozen screen
}

// window_ is null once Run has destroyed the window, and toolCursor_ exists only after Run made
// it.
CaptureWindow::~CaptureWindow() {
    if (window_) {
        gtk_widget_destroy(window_);
    }
    if (textStyle_) {
        g_object_unref(textStyle_);
    }
    if (toolCursor_) {
        g_object_unref(toolCursor_);
    }
    cairo_surface_destroy(surface_);
}

// Both icon and button carry the index: the icon for DrawIcon, the button for the click handler,
// which passes it to Editor::ToolbarClick and applies the outcome. Buttons cannot take focus, so
// keys stay with the window and the text entry.
void CaptureWindow::BuildToolbar() {
    toolbar_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 1);
    gtk_widget_set_name(toolbar_, "zvscreen-bar");
    for (int i = 0; i < kToolbarButtons; ++i) {
        GtkWidget* button = gtk_button_new();
        gtk_button_set_relief(GTK_BUTTON(button), GTK_RELIEF_NONE);
        gtk_widget_set_tooltip_text(button, std::string(kToolbarTips[i]).c_str());
        gtk_widget_set_can_focus(button, FALSE);
        GtkWidget* icon = gtk_drawing_area_new();
        gtk_widget_set_size_request(icon, kIconSize, kIconSize);
        g_object_set_data(G_OBJECT(icon), "zv-index", GINT_TO_POINTER(i));
        g_signal_connect(icon, "draw", G_CALLBACK(DrawIcon), nullptr);
        gtk_container_add(GTK_CONTAINER(button), icon);
        g_object_set_data(G_OBJECT(button), "zv-index", GINT_TO_POINTER(i));
        g_signal_connect(button, "clicked", G_CALLBACK(+[](GtkButton* b, gpointer self) {
                             auto* me = static_cast<CaptureWindow*>(self);
                             me->Apply(me->editor_->ToolbarClick(IndexOf(GTK_WIDGET(b))));
                         }),
                         this);
        gtk_box_pack_start(GTK_BOX(toolbar_), button, FALSE, FALSE, 0);
    }
    gtk_fixed_put(GTK_FIXED(fixed_), toolbar_, 0, 0);
}

// The grid holds 8 swatches per row: swatch 10 lands in row 1, column 2. Pressing one sets the
// editor's colour, redraws the current swatch and restyles the text entry.
void CaptureWindow::BuildColourBar() {
    bar_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
    gtk_widget_set_name(bar_, "zvscreen-bar");
    currentSwatch_ = gtk_drawing_area_new();
    gtk_widget_set_size_request(currentSwatch_, kCurrentSwatchSize, kCurrentSwatchSize);
    gtk_widget_set_valign(currentSwatch_, GTK_ALIGN_CENTER);
    g_signal_connect(currentSwatch_, "draw",
                     G_CALLBACK(+[](GtkWidget*, cairo_t* cr, gpointer self) {
                         SetRgb(cr, static_cast<CaptureWindow*>(self)->editor_->colour());
                         cairo_paint(cr);
                         return TRUE;
                     }),
                     this);
    gtk_box_pack_start(GTK_BOX(bar_), currentSwatch_, FALSE, FALSE, 0);

    GtkWidget* grid = gtk_grid_new();
    gtk_grid_set_row_spacing(GTK_GRID(grid), 2);
    gtk_grid_set_column_spacing(GTK_GRID(grid), 2);
    gtk_widget_set_valign(grid, GTK_ALIGN_CENTER);
    for (int i = 0; i < kSwatches; ++i) {
        // A drawing area gets no button presses here, so each swatch sits in an event box that
        // receives them.
        GtkWidget* box = gtk_event_box_new();
        GtkWidget* swatch = gtk_drawing_area_new();
        gtk_widget_set_size_request(swatch, kSwatchSize, kSwatchSize);
        g_object_set_data(G_OBJECT(swatch), "zv-index", GINT_TO_POINTER(i));
        g_signal_connect(swatch, "draw", G_CALLBACK(+[](GtkWidget* w, cairo_t* cr, gpointer) {
                             SetRgb(cr, kSwatchColours[IndexOf(w)]);
                             cairo_paint(cr);
                             cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
                             cairo_set_line_width(cr, 1);
                             cairo_rectangle(cr, 0.5, 0.5, kSwatchSize - 1, kSwatchSize - 1);
                             cairo_stroke(cr);
                             return TRUE;
                         }),
                         nullptr);
        gtk_container_add(GTK_CONTAINER(box), swatch);
        g_object_set_data(G_OBJECT(box), "zv-index", GINT_TO_POINTER(i));
        g_signal_connect(box, "button-press-event",
                         G_CALLBACK(+[](GtkWidget* w, GdkEventButton*, gpointer self) {
                             auto* me = static_cast<CaptureWindow*>(self);
                             me->editor_->ChooseSwatch(IndexOf(w));
                             gtk_widget_queue_draw(me->currentSwatch_);
                             me->UpdateTextBoxStyle();
                             return TRUE;
                         }),
                         this);
        gtk_grid_attach(GTK_GRID(grid), box, i % 8, i / 8, 1, 1);
    }
    gtk_box_pack_start(GTK_BOX(bar_), grid, FALSE, FALSE, 0);

    // The font-size list with its text (the size used for text).
    fontSizes_ = gtk_combo_box_text_new_with_entry();
    for (const char* size : kFontSizes) {
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(fontSizes_), size);
    }
    GtkWidget* sizeText = gtk_bin_get_child(GTK_BIN(fontSizes_));
    // Set before the changed handler is connected, so OnFontSize does not run for it.
    gtk_entry_set_text(GTK_ENTRY(sizeText), "11");
    gtk_entry_set_width_chars(GTK_ENTRY(sizeText), 3);
    gtk_widget_set_valign(fontSizes_, GTK_ALIGN_CENTER);
    g_signal_connect(fontSizes_, "changed", G_CALLBACK(OnFontSize), this);
    gtk_box_pack_start(GTK_BOX(bar_), fontSizes_, FALSE, FALSE, 0);
    gtk_fixed_put(GTK_FIXED(fixed_), bar_, 0, 0);
}

// The cursor is made after show_all because the drawing area has its GdkWindow only once realised.
// After gtk_main returns the window is destroyed and window_ cleared, so the destructor skips it;
// the clipboard is handed over only when Quit asked to keep it.
void CaptureWindow::Run() {
    gtk_widget_show_all(window_);
    gtk_window_fullscreen(GTK_WINDOW(window_));
    gtk_window_present(GTK_WINDOW(window_));
    toolCursor_ = NewToolCursor(gtk_widget_get_display(window_));
    gdk_window_set_cursor(gtk_widget_get_window(area_), toolCursor_);
    Sync();
    if (showNotice_) {
        GtkWidget* notice = gtk_message_dialog_new(GTK_WINDOW(window_), GTK_DIALOG_MODAL,
                                                   GTK_MESSAGE_INFO, GTK_BUTTONS_OK, "%s", kNotice);
        gtk_dialog_run(GTK_DIALOG(notice));
        gtk_widget_destroy(notice);
    }
    gtk_main();
    gtk_widget_destroy(window_);
    window_ = nullptr;
    if (keepClipboard_ && !clipboard_.HandOver()) {
        g_printerr("zvScreen: the picture could not be left on the clipboard\n");
    }
}

// gtk_main_quit only makes gtk_main return once the current handler is done; Run does the rest.
void CaptureWindow::Quit(bool keepClipboard) {
    keepClipboard_ = keepClipboard;
    gtk_main_quit();
}

// Shows and places the bars, the text box and the cursor as the editor says.
void CaptureWindow::Sync() {
    if (editor_->toolbarShown()) {
        const Point at = editor_->toolbarPlace();
        gtk_fixed_move(GTK_FIXED(fixed_), toolbar_, at.x, at.y);
        gtk_widget_show(toolbar_);
    } else {
        gtk_widget_hide(toolbar_);
    }
    if (editor_->barShown()) {
        const Point at = editor_->barPlace();
        gtk_fixed_move(GTK_FIXED(fixed_), bar_, at.x, at.y);
        gtk_widget_show(bar_);
    } else {
        gtk_widget_hide(bar_);
    }
    // The entry is only hidden here; showing it is left to PlaceText, which also positions and
    // empties it.
    if (!editor_->textBoxShown()) {
        gtk_widget_hide(textEdit_);
    }
    gtk_widget_queue_draw(area_);
}

// For colour (255,0,0) and size "11" this loads "#zvscreen-text { font-size: 11pt; font-family:
// Sans; color: rgb(255,0,0); }", replacing the provider's previous rules.
void CaptureWindow::UpdateTextBoxStyle() {
    const Rgb c = editor_->colour();
    const std::string css = "#zvscreen-text { font-size: " + editor_->fontSize() +
                            "pt; font-family: Sans; color: rgb(" + std::to_string(c.r) + "," +
                            std::to_string(c.g) + "," + std::to_string(c.b) + "); }";
    gtk_css_provider_load_from_data(textStyle_, css.c_str(), -1, nullptr);
}

// Nothing, Quit, CopyQuit and Save return before Sync; every other outcome ends with Sync placing
// the widgets and redrawing.
void CaptureWindow::Apply(const Outcome& outcome) {
    switch (outcome.kind) {
        case Outcome::Nothing:
            return;
        case Outcome::Redraw:
            break;
        case Outcome::Quit:
            Quit(false);
            return;
        case Outcome::CopyQuit:
            gtk_widget_hide(toolbar_);
            gtk_widget_hide(bar_);
            CopyToClipboard();
            Quit(true);
            return;
        case Outcome::Save:
            Save();
            return;
        case Outcome::DrawShape: {
            // The shape is burnt into the surface and then snapshotted, so undo can return to the
            // picture before it.
            cairo_t* cr = cairo_create(surface_);
            DrawShape(cr, outcome.shape);
            cairo_destroy(cr);
            Snapshot();
            break;
        }
        case Outcome::PlaceText: {
            const Rect box = editor_->textBox();
            UpdateTextBoxStyle();
            gtk_entry_set_text(GTK_ENTRY(textEdit_), "");
            gtk_widget_set_size_request(textEdit_, box.width, -1);
            gtk_fixed_move(GTK_FIXED(fixed_), textEdit_, box.left, box.top);
            gtk_widget_show(textEdit_);
            gtk_widget_grab_focus(textEdit_);
            break;
        }
        case Outcome::DrawText:
            DrawTextBox();
            Snapshot();
            break;
        case Outcome::ShowPicture:
            ShowPicture(*outcome.picture);
            break;
    }
    Sync();
}

// The same code draws the live preview in OnDraw and the final shape into the surface, so both
// match. The half-pixel offset centres 1-pixel lines on pixels: from (10,10) to (20,30) gives a
// rectangle at (10.5,10.5), 10 by 20.
void CaptureWindow::DrawShape(cairo_t* cr, const Shape& shape) const {
    cairo_save(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width(cr, 1);
    SetRgb(cr, shape.colour);
    const double x0 = shape.from.x + 0.5, y0 = shape.from.y + 0.5;
    const double x1 = shape.to.x + 0.5, y1 = shape.to.y + 0.5;
    switch (shape.tool) {
        case kRectangleTool:
            cairo_rectangle(cr, std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0),
                            std::abs(y1 - y0));
            break;
        case kEllipseTool: {
            const double rx = std::abs(x1 - x0) / 2, ry = std::abs(y1 - y0) / 2;
            // When both points share a column or row a radius is 0, and scaling by 0 would leave
            // cairo's matrix non-invertible.
            if (rx < 0.5 || ry < 0.5) {
                cairo_move_to(cr, x0, y0);  // a flat box: its ellipse is a line
                cairo_line_to(cr, x1, y1);
                break;
            }
            cairo_save(cr);
            cairo_translate(cr, (x0 + x1) / 2, (y0 + y1) / 2);
            cairo_scale(cr, rx, ry);
            cairo_arc(cr, 0, 0, 1, 0, 2 * G_PI);
            cairo_restore(cr);
            break;
        }
        case kArrowTool: {
            ArrowLines lines;
            // ArrowGeometry works on the integer end points; when it returns false no path is
            // added and the stroke below draws nothing.
            if (ArrowGeometry(shape.from.x, shape.from.y, shape.to.x, shape.to.y, kArrowHead,
                              lines)) {
                cairo_move_to(cr, lines.barb1X + 0.5, lines.barb1Y + 0.5);
                cairo_line_to(cr, x1, y1);
                cairo_move_to(cr, lines.barb2X + 0.5, lines.barb2Y + 0.5);
                cairo_line_to(cr, x1, y1);
                cairo_move_to(cr, x0, y0);
                cairo_line_to(cr, x1, y1);
            }
            break;
        }
        default:
            break;  // text is drawn from its box
    }
    // One stroke for whichever path was built; for the text tool the path is empty.
    cairo_stroke(cr);
    cairo_restore(cr);
}

// The text is read before the entry is hidden; empty text burns nothing. Font "Sans <size>" and
// the editor's colour are the same as the entry's style, so the burnt text matches what was typed,
// placed at the box's top-left.
void CaptureWindow::DrawTextBox() {
    const char* text = gtk_entry_get_text(GTK_ENTRY(textEdit_));
    gtk_widget_hide(textEdit_);
    if (!text || !*text) {
        return;
    }
    const Rect box = editor_->textBox();
    cairo_t* cr = cairo_create(surface_);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font =
        pango_font_description_from_string(("Sans " + editor_->fontSize()).c_str());
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, text, -1);
    SetRgb(cr, editor_->colour());
    cairo_move_to(cr, box.left, box.top);
    pango_cairo_show_layout(cr, layout);
    pango_font_description_free(font);
    g_object_unref(layout);
    cairo_destroy(cr);
}

// The flush makes cairo finish pending drawing before the bytes are copied. The copy is stride
// times height bytes: a 1920 by 1080 surface has stride 7680, giving 8,294,400 bytes. The first
// call starts the history, later ones commit to it.
void CaptureWindow::Snapshot() {
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const size_t size = static_cast<size_t>(cairo_image_surface_get_stride(surface_)) * height_;
    History::Bytes bytes(data, data + size);
    if (editor_->history().count() == 0) {
        editor_->Start(std::move(bytes));
    } else {
        editor_->Commit(std::move(bytes));
    }
}

// A snapshot has the surface's own layout, so it is copied back whole; mark_dirty tells cairo its
// pixels changed outside its own drawing.
void CaptureWindow::ShowPicture(const History::Bytes& bytes) {
    cairo_surface_flush(surface_);
    std::memcpy(cairo_image_surface_get_data(surface_), bytes.data(), bytes.size());
    cairo_surface_mark_dirty(surface_);
}

// Clipped to the picture so no pixels outside the surface are asked for.
GdkPixbuf* CaptureWindow::SelectionPicture() const {
    const Rect s = Intersect(editor_->selection(), Rect{0, 0, width_, height_});
    return gdk_pixbuf_get_from_surface(surface_, s.left, s.top, s.width, s.height);
}

// Nothing is copied without a selection or when it is empty.
void CaptureWindow::CopyToClipboard() {
    if (!editor_->hasSelection() || editor_->selection().empty()) {
        return;
    }
    GdkPixbuf* picture = SelectionPicture();
    if (picture) {
        clipboard_.Offer(picture, false);
        g_object_unref(picture);
    }
}

// Copies the selection to the clipboard, then asks for a file and writes it there.
void CaptureWindow::Save() {
    // The bar is restored as it was; the toolbar is always shown again.
    const bool barWasShown = gtk_widget_get_visible(bar_);
    gtk_widget_hide(toolbar_);
    gtk_widget_hide(bar_);
    CopyToClipboard();
    // Without a selection there is nothing to write and no dialog opens.
    GdkPixbuf* picture = editor_->hasSelection() ? SelectionPicture() : nullptr;
    gtk_widget_show(toolbar_);
    if (barWasShown) {
        gtk_widget_show(bar_);
    }
    if (!picture) {
        return;
    }

    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        "保存为", GTK_WINDOW(window_), GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_current_folder(chooser, programDirectory_.c_str());
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    const char* filters[][2] = {{"PNG文件(*.PNG)", "*.PNG"},    {"JPEG文件(*.jpg;*.jpeg)", "*.jpg"},
                                {"位图文件(*.bmp)", "*.bmp"},   {"GIF文件(*.gif)", "*.gif"},
                                {"TIFF文件(*.TIFF)", "*.tiff"}, {"所有文件(*.*)", "*"}};
    for (auto& [name, pattern] : filters) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, name);
        // Windows patterns ignore case: both spellings are offered.
        gtk_file_filter_add_pattern(filter, pattern);
        // "*.PNG" also adds "*.png", and "*.jpg" also adds "*.JPG".
        gchar* lower = g_ascii_strdown(pattern, -1);
        gchar* upper = g_ascii_strup(pattern, -1);
        gtk_file_filter_add_pattern(filter, lower);
        gtk_file_filter_add_pattern(filter, upper);
        g_free(lower);
        g_free(upper);
        gtk_file_chooser_add_filter(chooser, filter);
    }
    const int answer = gtk_native_dialog_run(GTK_NATIVE_DIALOG(dialog));
    gchar* chosen =
        answer == GTK_RESPONSE_ACCEPT ? gtk_file_chooser_get_filename(chooser) : nullptr;
    g_object_unref(dialog);
    if (!chosen) {
        g_object_unref(picture);
        return;  // cancelled: the tool stays, the capture stays on the clipboard
    }
    // The format follows the extension of the final path, not the filter chosen in the dialog.
    const std::string path = WithDefaultExtension(chosen);
    g_free(chosen);
    SaveError error;
    GdkWindow* window = gtk_widget_get_window(window_);
    // The display is flushed so the wait cursor shows before the save blocks.
    GdkCursor* busy = gdk_cursor_new_from_name(gtk_widget_get_display(window_), "wait");
    gdk_window_set_cursor(window, busy);
    gdk_display_flush(gtk_widget_get_display(window_));
    const bool saved = SavePicture(picture, path, FormatForExtension(ExtensionOf(path)), error);
    gdk_window_set_cursor(window, nullptr);
    g_object_unref(busy);
    g_object_unref(picture);
    if (!saved) {
        // The picture stays on the clipboard so that it is not lost.
        GtkWidget* message =
            gtk_message_dialog_new(GTK_WINDOW(window_), GTK_DIALOG_MODAL, GTK_MESSAGE_INFO,
                                   GTK_BUTTONS_OK, "%s", SaveErrorText(error).c_str());
        gtk_window_set_title(GTK_WINDOW(message), "错误");
        gtk_dialog_run(GTK_DIALOG(message));
        gtk_widget_destroy(message);
        Quit(true);
        return;
    }
    // On success the clipboard is cleared before quitting, so only a failed save leaves the
    // picture there.
    clipboard_.Clear();
    Quit(false);
}

// A resize in progress decides the handle; otherwise, while moving a selection, the handle under
// the pointer does, unless a tool is active and the history holds more than the first snapshot.
void CaptureWindow::UpdateCursor(Point p) {
    // The order must match the handle numbers that resizing and HandleAt return.
    static constexpr const char* kResizeCursors[kHandleCount] = {
        "nw-resize", "n-resize", "ne-resize", "w-resize",
        "sw-resize", "s-resize", "se-resize", "e-resize"};
    GdkWindow* window = gtk_widget_get_window(area_);
    GdkDisplay* display = gtk_widget_get_display(area_);
    int handle = editor_->resizing();
    if (handle < 0 && editor_->hasSelection() && editor_->mode() == Editor::Mode::Move &&
        !(editor_->toolActive() && editor_->history().count() > 1)) {
        handle = HandleAt(editor_->selection(), p);
    }
    if (handle >= 0) {
        // When the cursor theme lacks the name this is null, and setting null gives the default
        // cursor.
        GdkCursor* cursor = gdk_cursor_new_from_name(display, kResizeCursors[handle]);
        gdk_window_set_cursor(window, cursor);
        if (cursor) {
            g_object_unref(cursor);
        }
    } else if (editor_->selecting()) {
        gdk_window_set_cursor(window, nullptr);  // the normal cursor while selecting
    } else {
        gdk_window_set_cursor(window, toolCursor_);
    }
}

// Paints the surface, then the selection frame, its handles, the drawing preview and the two
// labels.
gboolean CaptureWindow::OnDraw(GtkWidget*, cairo_t* cr, gpointer self) {
    auto* me = static_cast<CaptureWindow*>(self);
    const Editor& e = *me->editor_;
    cairo_set_source_surface(cr, me->surface_, 0, 0);
    cairo_paint(cr);
    if (!e.hasSelection()) {
        return TRUE;
    }
    const Rect s = e.selection();
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width(cr, 1);
    cairo_set_source_rgb(cr, kFrameRgb[0], kFrameRgb[1], kFrameRgb[2]);
    cairo_rectangle(cr, s.left + 0.5, s.top + 0.5, s.width, s.height);
    cairo_stroke(cr);
    if (e.handlesShown()) {
        for (Point p : HandlePoints(s)) {
            cairo_rectangle(cr, p.x - kHandleSize / 2.0, p.y - kHandleSize / 2.0, kHandleSize,
                            kHandleSize);
        }
        cairo_fill(cr);
    }
    if (e.drawing()) {
        me->DrawShape(cr, e.Preview());
    }
    // The size label at the frame's left edge, above it where there is room; the colour label
    // 2 pixels right of that edge and 2 pixels below the size label.
    double height = 0;
    // A frame with top 100 puts the size label at 62; with top 20 there is no room above, so it
    // goes inside at 22.
    const double labelY = s.top >= 38 ? s.top - 38 : s.top + 2;
    DrawLabel(cr, s.left, labelY, std::to_string(s.width) + "x" + std::to_string(s.height), height);
    const Rgb c = me->pointerColour_;
    DrawLabel(
        cr, s.left + 2, labelY + height + 2,
        "RGB(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")",
        height);
    return TRUE;
}

gboolean CaptureWindow::OnPress(GtkWidget*, GdkEventButton* event, gpointer self) {
    auto* me = static_cast<CaptureWindow*>(self);
    const Point p{static_cast<int>(event->x), static_cast<int>(event->y)};
    // GTK delivers a GDK_BUTTON_PRESS for each click before GDK_2BUTTON_PRESS, so the editor sees
    // both presses and then the double click.
    if (event->type == GDK_2BUTTON_PRESS) {
        me->Apply(me->editor_->DoubleClick(static_cast<int>(event->button), p));
    } else if (event->type == GDK_BUTTON_PRESS) {
        me->Apply(me->editor_->Press(static_cast<int>(event->button), p));
        me->UpdateCursor(p);
    }
    return TRUE;
}

gboolean CaptureWindow::OnRelease(GtkWidget*, GdkEventButton* event, gpointer self) {
    auto* me = static_cast<CaptureWindow*>(self);
    const Point p{static_cast<int>(event->x), static_cast<int>(event->y)};
    me->Apply(me->editor_->Release(static_cast<int>(event->button), p));
    if (me->window_) {
        me->UpdateCursor(p);
    }
    return TRUE;
}

// Outside the picture the last colour read is kept. The pixel is read as one native-endian 32-bit
// word, so the shifts give red, green and blue whatever the byte order.
gboolean CaptureWindow::OnMotion(GtkWidget*, GdkEventMotion* event, gpointer self) {
    auto* me = static_cast<CaptureWindow*>(self);
    const Point p{static_cast<int>(event->x), static_cast<int>(event->y)};
    me->pointer_ = p;
    if (p.x >= 0 && p.y >= 0 && p.x < me->width_ && p.y < me->height_) {
        const unsigned char* data = cairo_image_surface_get_data(me->surface_);
        uint32_t pixel = 0;
        std::memcpy(&pixel, data + p.y * cairo_image_surface_get_stride(me->surface_) + p.x * 4, 4);
        me->pointerColour_ = Rgb{static_cast<uint8_t>(pixel >> 16),
                                 static_cast<uint8_t>(pixel >> 8), static_cast<uint8_t>(pixel)};
    }
    me->Apply(me->editor_->Motion(p));
    if (me->editor_->hasSelection()) {
        gtk_widget_queue_draw(me->area_);  // the colour label follows the pointer
    }
    me->UpdateCursor(p);
    return TRUE;
}

// Only Escape is handled; FALSE lets every other key reach the focused entry.
gboolean CaptureWindow::OnKey(GtkWidget*, GdkEventKey* event, gpointer self) {
    if (event->keyval == GDK_KEY_Escape) {
        auto* me = static_cast<CaptureWindow*>(self);
        me->Apply(me->editor_->Escape());
        return TRUE;
    }
    return FALSE;
}

// The entry's text width plus 4 pixels is passed to the editor, which decides the box's width; the
// entry is then sized to that.
void CaptureWindow::OnTextChanged(GtkEditable*, gpointer self) {
    auto* me = static_cast<CaptureWindow*>(self);
    int width = 0;
    pango_layout_get_pixel_size(gtk_entry_get_layout(GTK_ENTRY(me->textEdit_)), &width, nullptr);
    me->editor_->WidenTextBox(width + 4);
    gtk_widget_set_size_request(me->textEdit_, me->editor_->textBox().width, -1);
}

// Typed text is read with atoi: "12pt" gives 12, "abc" gives 0 and is ignored. The accepted size
// is stored as plain decimal text, so "012" becomes "12".
void CaptureWindow::OnFontSize(GtkComboBox* combo, gpointer self) {
    auto* me = static_cast<CaptureWindow*>(self);
    const char* text = gtk_entry_get_text(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(combo))));
    const int size = text ? std::atoi(text) : 0;
    if (size > 0 && size <= 400) {
        me->editor_->ChooseFontSize(std::to_string(size));
        me->UpdateTextBoxStyle();
    }
}

}  // namespace zv::screen
