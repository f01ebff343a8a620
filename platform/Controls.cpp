#include "platform/Controls.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "platform/ColorResolve.h"

std::uint16_t VirtualKeyOf(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Delete: return 46;
    default: break;
    }
    // Digits and letters share their codes with Qt's.
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        return std::uint16_t(qtKey);
    return 0;
}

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

namespace {
TMouseButton ButtonOf(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return mbLeft;
    case Qt::RightButton: return mbRight;
    case Qt::MiddleButton: return mbMiddle;
    case Qt::BackButton: return mbExtra1;
    default: return mbExtra2;
    }
}
} // namespace

TCustomControl::TCustomControl(QWidget* AOwner)
    : QWidget(AOwner), canvas_(std::make_unique<TCanvas>(&surface_, palette()))
{
    canvas_->OnChanged = [this](const QRect& r) {
        // A running paint shows it; a hidden control paints afresh when shown.
        if (painting_ || !isVisible())
            return;
        // Over an area still waiting for its first paint the drawing stands
        // on stale pixels: that paint must still cover it.
        drawnOutsidePaint_ += QRegion(r) - unpainted_;
        update(r);
    };
    setAttribute(Qt::WA_OpaquePaintEvent);
    SetTabStop(false);
}

TCustomControl::~TCustomControl() = default;

void TCustomControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    setGeometry(ALeft, ATop, std::max(AWidth, constraints_.MinWidth), std::max(AHeight, constraints_.MinHeight));
}

void TCustomControl::SetConstraints(const TSizeConstraints& c)
{
    constraints_ = c;
    if (Width() < c.MinWidth || Height() < c.MinHeight)
        SetBounds(Left(), Top(), Width(), Height());
}

void TCustomControl::SetTabStop(bool on)
{
    tabStop_ = on;
    setFocusPolicy(on ? Qt::StrongFocus : Qt::ClickFocus);
}

TColor TCustomControl::Color() const
{
    const QWidget* parent = parentWidget();
    if (!parent)
        return clWindow;
    const QColor c = parent->palette().color(parent->backgroundRole());
    return RGBColor(c.red(), c.green(), c.blue());
}

void TCustomControl::EnsureSurface()
{
    if (surface_.size() == size())
        return;
    QImage sized(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    sized.fill(ColorToQColor(Color(), palette()));
    if (!surface_.isNull()) {
        QPainter p(&sized);
        p.drawImage(0, 0, surface_);
    }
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
    struct Guard {
        TCustomControl& c;
        ~Guard()
        {
            c.painting_ = false;
            c.canvas_->ResetClipRect();
        }
    } guard{*this};
    canvas_->SetClipRect(TRect::FromQRect(area & surface_.rect()));
    painting_ = true;
    Paint();
}

void TCustomControl::Refresh()
{
    if (!isVisible())
        return;
    // A paint may resize the control (one that fits itself to its content
    // does so while it paints): paint again at the new size. Only the size
    // last painted counts as drawn, so a size that never settles still
    // leaves the rest to the following paint.
    QRect painted;
    int passes = 0;
    do {
        painted = rect();
        PaintArea(painted);
    } while (painted != rect() && ++passes < 3);
    unpainted_ -= painted;
    drawnOutsidePaint_ += painted & rect();
    update();
}

void TCustomControl::paintEvent(QPaintEvent* e)
{
    const QRegion exposed = e->region() - drawnOutsidePaint_;
    for (const QRect& area : exposed)
        PaintArea(area);
    drawnOutsidePaint_ -= e->region();
    unpainted_ -= e->region();
    QPainter painter(this);
    painter.drawImage(e->rect(), surface_, e->rect());
}

void TCustomControl::Dispatch(TMessage& message) { DefaultHandler(message); }

bool TCustomControl::WantsArrows()
{
    TMessage m{WM_GETDLGCODE, 0};
    Dispatch(m);
    return (m.Result & DLGC_WANTARROWS) != 0;
}

namespace {
bool IsArrow(std::uint16_t key) { return key >= VK_LEFT && key <= VK_DOWN; }
} // namespace

bool TCustomControl::event(QEvent* e)
{
    // A menu or action shortcut on an arrow key would take the key first.
    if (e->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (IsArrow(VirtualKeyOf(key->key())) && WantsArrows()) {
            e->accept();
            return true;
        }
    }
    return QWidget::event(e);
}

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
    MouseUp(ButtonOf(e->button()), ShiftStateOf(e->modifiers(), e->buttons()), p.x(), p.y());
}

void TCustomControl::keyPressEvent(QKeyEvent* e)
{
    std::uint16_t key = VirtualKeyOf(e->key());
    if (key == 0) {
        QWidget::keyPressEvent(e);
        return;
    }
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
    unpainted_ = rect();
    QWidget::resizeEvent(e);
}

void TCustomControl::showEvent(QShowEvent* e)
{
    drawnOutsidePaint_ = QRegion();
    unpainted_ = rect();
    QWidget::showEvent(e);
}

void TCustomControl::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::PaletteChange)
        canvas_->SetPalette(palette());
    QWidget::changeEvent(e);
}
