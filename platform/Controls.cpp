/*
 * Gives controls a canvas over an off-screen surface and turns Qt's events into the toolkit's
 * calls. Painting draws on the surface, and paintEvent then copies the exposed part to the window.
 * Two regions steer this: drawnOutsidePaint_ holds what the surface already shows correctly, so it
 * is copied without painting again, and unpainted_ holds what still awaits its first paint after a
 * resize or show. Mouse and key events are translated to toolkit codes, while focus changes and
 * the question who owns the arrow keys travel as messages through Dispatch.
 */
#include "platform/Controls.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

namespace {
struct TKeyCode {
    int qt;
    std::uint16_t vk;
};

// The system's virtual-key codes by Qt key. Punctuation has the codes of a
// US layout's keys, and a shifted sign that of its key ('!' is '1').
// clang-format off
constexpr TKeyCode kKeyCodes[] = {
    {Qt::Key_Cancel, 0x03}, {Qt::Key_Backspace, 0x08}, {Qt::Key_Tab, 0x09}, {Qt::Key_Backtab, 0x09},
    {Qt::Key_Clear, 0x0C}, {Qt::Key_Return, 0x0D}, {Qt::Key_Enter, 0x0D}, {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, 0x12}, {Qt::Key_AltGr, 0x12}, {Qt::Key_Pause, 0x13},
    {Qt::Key_CapsLock, 0x14}, {Qt::Key_Escape, 0x1B}, {Qt::Key_Space, 0x20}, {Qt::Key_PageUp, 0x21},
    {Qt::Key_PageDown, 0x22}, {Qt::Key_End, 0x23}, {Qt::Key_Home, 0x24}, {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP}, {Qt::Key_Right, VK_RIGHT}, {Qt::Key_Down, VK_DOWN}, {Qt::Key_Select, 0x29},
    {Qt::Key_Printer, 0x2A}, {Qt::Key_Execute, 0x2B}, {Qt::Key_Print, 0x2C}, {Qt::Key_SysReq, 0x2C},
    {Qt::Key_Insert, 0x2D}, {Qt::Key_Delete, 0x2E}, {Qt::Key_Help, 0x2F}, {Qt::Key_Meta, 0x5B},
    {Qt::Key_Super_L, 0x5B}, {Qt::Key_Super_R, 0x5C}, {Qt::Key_Menu, 0x5D}, {Qt::Key_Sleep, 0x5F},
    {Qt::Key_NumLock, 0x90}, {Qt::Key_ScrollLock, 0x91}, {Qt::Key_Back, 0xA6}, {Qt::Key_Forward, 0xA7},
    {Qt::Key_Refresh, 0xA8}, {Qt::Key_Stop, 0xA9}, {Qt::Key_Search, 0xAA}, {Qt::Key_Favorites, 0xAB},
    {Qt::Key_HomePage, 0xAC}, {Qt::Key_VolumeMute, 0xAD}, {Qt::Key_VolumeDown, 0xAE}, {Qt::Key_VolumeUp, 0xAF},
    {Qt::Key_MediaNext, 0xB0}, {Qt::Key_MediaPrevious, 0xB1}, {Qt::Key_MediaStop, 0xB2},
    {Qt::Key_MediaPlay, 0xB3}, {Qt::Key_MediaTogglePlayPause, 0xB3}, {Qt::Key_LaunchMail, 0xB4},
    {Qt::Key_LaunchMedia, 0xB5}, {Qt::Key_Launch0, 0xB6}, {Qt::Key_Launch1, 0xB7},
    {Qt::Key_Semicolon, 0xBA}, {Qt::Key_Colon, 0xBA}, {Qt::Key_Equal, 0xBB}, {Qt::Key_Plus, 0xBB},
    {Qt::Key_Comma, 0xBC}, {Qt::Key_Less, 0xBC}, {Qt::Key_Minus, 0xBD}, {Qt::Key_Underscore, 0xBD},
    {Qt::Key_Period, 0xBE}, {Qt::Key_Greater, 0xBE}, {Qt::Key_Slash, 0xBF}, {Qt::Key_Question, 0xBF},
    {Qt::Key_QuoteLeft, 0xC0}, {Qt::Key_AsciiTilde, 0xC0}, {Qt::Key_BracketLeft, 0xDB},
    {Qt::Key_BraceLeft, 0xDB}, {Qt::Key_Backslash, 0xDC}, {Qt::Key_Bar, 0xDC}, {Qt::Key_BracketRight, 0xDD},
    {Qt::Key_BraceRight, 0xDD}, {Qt::Key_Apostrophe, 0xDE}, {Qt::Key_QuoteDbl, 0xDE},
    {Qt::Key_Exclam, '1'}, {Qt::Key_At, '2'}, {Qt::Key_NumberSign, '3'}, {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'}, {Qt::Key_AsciiCircum, '6'}, {Qt::Key_Ampersand, '7'}, {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'}, {Qt::Key_ParenRight, '0'}, {Qt::Key_Play, 0xFA}, {Qt::Key_Zoom, 0xFB},
};
// clang-format on

// The keypad's keys have codes of their own.
// clang-format off
constexpr TKeyCode kKeypadCodes[] = {
    {Qt::Key_Asterisk, 0x6A}, {Qt::Key_Plus, 0x6B}, {Qt::Key_Minus, 0x6D},
    {Qt::Key_Period, 0x6E},   {Qt::Key_Comma, 0x6C}, {Qt::Key_Slash, 0x6F},
};
// clang-format on
} // namespace

std::uint16_t VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers)
{
    // The keypad goes first because Qt gives its keys the same codes as the main ones: 5 becomes
    // 0x65 with the keypad modifier and 0x35 without. Keypad keys not matched here, such as Enter,
    // fall through to the general tables.
    if (modifiers & Qt::KeypadModifier) {
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
            return std::uint16_t(0x60 + qtKey - Qt::Key_0);
        for (const TKeyCode& k : kKeypadCodes)
            if (k.qt == qtKey)
                return k.vk;
    }
    // Digits and letters share their codes with Qt's.
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        return std::uint16_t(qtKey);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return std::uint16_t(0x70 + qtKey - Qt::Key_F1);
    for (const TKeyCode& k : kKeyCodes)
        if (k.qt == qtKey)
            return k.vk;
    return VK_OTHER;
}

// clang-format off
TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    TShiftState s = 0;
    if (modifiers & Qt::ShiftModifier) s |= ssShift;
    if (modifiers & Qt::AltModifier) s |= ssAlt;
    if (modifiers & Qt::ControlModifier) s |= ssCtrl;
    if (buttons & Qt::LeftButton) s |= ssLeft;
    if (buttons & Qt::RightButton) s |= ssRight;
    if (buttons & Qt::MiddleButton) s |= ssMiddle;
    return s;
}
// clang-format on

namespace {
TMouseButton ButtonOf(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return mbLeft;
    case Qt::RightButton: return mbRight;
    case Qt::MiddleButton: return mbMiddle;
    case Qt::BackButton: return mbExtra1;
    // Every button not named above is reported as the second extra one.
    default: return mbExtra2;
    }
}
} // namespace

TCustomControl::TCustomControl(QWidget* AOwner)
    : TControlBase(AOwner), canvas_(std::make_unique<TCanvas>(&surface_, palette()))
{
    // Called when the canvas has changed a rectangle; it schedules the copy to the window and
    // notes that the area needs no repaint.
    canvas_->OnChanged = [this](const QRect& r) {
        // A running paint shows it; a hidden control paints afresh when shown.
        if (painting_ || !isVisible())
            return;
        // Over an area still waiting for its first paint the drawing stands
        // on stale pixels: that paint must still cover it.
        drawnOutsidePaint_ += QRegion(r) - unpainted_;
        update(r);
    };
    // Qt then doesn't clear the background first, so paintEvent has to cover every exposed pixel
    // itself, which its copy of the surface does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    SetTabStop(false);
}

TCustomControl::~TCustomControl() = default;

void TCustomControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // The minimum wins over the requested size, so the control can end up larger than asked.
    setGeometry(ALeft, ATop, std::max(AWidth, constraints_.MinWidth), std::max(AHeight, constraints_.MinHeight));
}

void TCustomControl::SetConstraints(const TSizeConstraints& c)
{
    // Stored first, since SetBounds reads them to enlarge a control that is now too small.
    constraints_ = c;
    if (Width() < c.MinWidth || Height() < c.MinHeight)
        SetBounds(Left(), Top(), Width(), Height());
}

void TCustomControl::SetTabStop(bool on)
{
    tabStop_ = on;
    // Without a tab stop the control can still be focused by a click, but not reached with Tab.
    setFocusPolicy(on ? Qt::StrongFocus : Qt::ClickFocus);
}

TColor TCustomControl::Color() const
{
    const QWidget* parent = parentWidget();
    if (!parent)
        return clWindow;
    // The control blends into its parent by using the colour of the parent's background role.
    const QColor c = parent->palette().color(parent->backgroundRole());
    return RGBColor(c.red(), c.green(), c.blue());
}

void TCustomControl::EnsureSurface()
{
    if (surface_.size() == size())
        return;
    // At least one pixel each way, because a null image can't be painted on.
    QImage sized(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    sized.fill(Resolve(Color()));
    // The old picture is kept at the top left, so drawing done outside a paint survives a resize
    // until the control repaints; newly gained space shows the background colour.
    if (!surface_.isNull()) {
        QPainter p(&sized);
        p.drawImage(0, 0, surface_);
    }
    // Assigned in place, because the canvas was given the address of surface_.
    surface_ = std::move(sized);
}

TCanvas& TCustomControl::Canvas()
{
    EnsureSurface();
    return *canvas_;
}

void TCustomControl::PaintArea(const QRect& area)
{
    EnsureSurface();
    // Restores the state even when Paint throws. TApplication catches such exceptions and the
    // program goes on, and a painting_ left true would make the canvas' change callback ignore all
    // later drawing.
    struct Guard {
        TCustomControl& c;
        ~Guard()
        {
            c.painting_ = false;
            c.canvas_->ResetClipRect();
        }
    } guard{*this};
    // Paint may draw the whole control; the clip limits it to the area asked for.
    canvas_->SetClipRect(TRect::FromQRect(area & surface_.rect()));
    painting_ = true;
    Paint();
}

void TCustomControl::Refresh()
{
    // A hidden control is painted in full when shown, so there is nothing to do now.
    if (!isVisible())
        return;
    // A paint may resize the control (one that fits itself to its content
    // does so while it paints): paint again at the new size. Only the size
    // last painted counts as drawn, so a size that never settles still
    // leaves the rest to the following paint.
    QRect painted;
    // At most three passes, so a control that changes its size at each paint can't loop forever.
    int passes = 0;
    do {
        painted = rect();
        PaintArea(painted);
    } while (painted != rect() && ++passes < 3);
    unpainted_ -= painted;
    // If the control shrank during the last pass, only the part still inside it counts as drawn.
    drawnOutsidePaint_ += painted & rect();
    // The surface is up to date by now; this only schedules its copy to the window.
    update();
}

void TCustomControl::paintEvent(QPaintEvent* e)
{
    // Areas already drawn on the surface are left out here but still copied below.
    const QRegion exposed = e->region() - drawnOutsidePaint_;
    for (const QRect& area : exposed)
        PaintArea(area);
    // The exemption lasts for one paint: the next time the area is exposed, Paint runs for it
    // again.
    drawnOutsidePaint_ -= e->region();
    unpainted_ -= e->region();
    QPainter painter(this);
    painter.drawImage(e->rect(), surface_, e->rect());
}

void TCustomControl::Dispatch(TMessage& message) { DefaultHandler(message); }

bool TCustomControl::WantsArrows()
{
    // Asks the control by message; it answers with flags in Result, which are tested for the arrow
    // bit.
    TMessage m{WM_GETDLGCODE, 0};
    Dispatch(m);
    return (m.Result & DLGC_WANTARROWS) != 0;
}

namespace {
// Relies on the four arrow codes being consecutive, from left through up and right to down.
bool IsArrow(std::uint16_t key) { return key >= VK_LEFT && key <= VK_DOWN; }
} // namespace

// TControlBase asks this before shortcuts are matched, so an arrow the control wants arrives as a
// key press instead of triggering a menu item.
bool TCustomControl::OwnsKey(const QKeyEvent& key) { return IsArrow(VirtualKeyOf(key.key())) && WantsArrows(); }

void TCustomControl::mousePressEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    MouseDown(ButtonOf(e->button()), ShiftStateOf(e->modifiers(), e->buttons()), p.x(), p.y());
}

void TCustomControl::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    MouseMove(ShiftStateOf(e->modifiers(), e->buttons()), p.x(), p.y());
}

void TCustomControl::mouseReleaseEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    // Qt's button set no longer contains the button just released, so only the first argument
    // tells which one it was.
    MouseUp(ButtonOf(e->button()), ShiftStateOf(e->modifiers(), e->buttons()), p.x(), p.y());
}

void TCustomControl::keyPressEvent(QKeyEvent* e)
{
    std::uint16_t key = VirtualKeyOf(e->key(), e->modifiers());
    // Determined before KeyDown, which can set key to 0 to mark it as handled.
    const bool arrow = IsArrow(key);
    KeyDown(key, ShiftStateOf(e->modifiers()));
    // Arrows a control asks for are its own, handled or not.
    if (key == 0 || (arrow && WantsArrows()))
        e->accept();
    else
        e->ignore();
}

void TCustomControl::focusInEvent(QFocusEvent* e)
{
    // Qt's own focus handling runs first, then the control hears of the change as a message.
    QWidget::focusInEvent(e);
    TMessage m{CM_ENTER, 0};
    Dispatch(m);
}

void TCustomControl::focusOutEvent(QFocusEvent* e)
{
    QWidget::focusOutEvent(e);
    TMessage m{CM_EXIT, 0};
    Dispatch(m);
}

void TCustomControl::resizeEvent(QResizeEvent* e)
{
    // The whole control is repainted at its new size.
    drawnOutsidePaint_ = QRegion();
    // Until that paint comes, drawing in this area isn't counted as finished, because the pixels
    // around it are stale.
    unpainted_ = rect();
    QWidget::resizeEvent(e);
}

void TCustomControl::showEvent(QShowEvent* e)
{
    // The canvas callback ignores changes while the control is hidden, so nothing noted earlier is
    // relied on and everything is painted anew.
    drawnOutsidePaint_ = QRegion();
    unpainted_ = rect();
    QWidget::showEvent(e);
}

void TCustomControl::changeEvent(QEvent* e)
{
    // The canvas was given the palette at construction and needs the new one to draw system
    // colours that match.
    if (e->type() == QEvent::PaletteChange)
        canvas_->SetPalette(palette());
    QWidget::changeEvent(e);
}
