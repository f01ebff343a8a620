#pragma once
// The custom-control base the program's own controls derive from: a QWidget
// with a persistent drawing surface, a Canvas on it, a virtual Paint, mouse and
// key handlers in the toolkit's terms, size constraints, component state and
// dispatch of a few messages by number.
#include <QImage>
#include <cstdint>
#include <memory>

#include "base/Colors.h"
#include "platform/ControlBase.h"
#include "platform/Events.h"
#include "platform/Graphics.h"

enum TComponentStateFlag : unsigned {
    csLoading = 1u << 0,
    csReading = 1u << 1,
    csUpdating = 1u << 2,
    csDesigning = 1u << 3,
};
using TComponentState = unsigned;

enum TShiftFlag : unsigned {
    ssShift = 1u << 0,
    ssAlt = 1u << 1,
    ssCtrl = 1u << 2,
    ssLeft = 1u << 3,
    ssRight = 1u << 4,
    ssMiddle = 1u << 5,
};
using TShiftState = unsigned;

// mbExtra1 and mbExtra2: the side buttons (back, forward) and any other.
enum TMouseButton { mbLeft, mbRight, mbMiddle, mbExtra1, mbExtra2 };

// Virtual-key codes of the keys the controls look at. VK_OTHER is the code
// of a key without one of its own, as the system's keyboard layouts give it.
constexpr std::uint16_t VK_SHIFT = 16, VK_CONTROL = 17, VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40;
constexpr std::uint16_t VK_OTHER = 0xFF;

// Messages dispatched by number.
constexpr unsigned WM_GETDLGCODE = 0x0087;
constexpr unsigned CM_ENTER = 0xB01A;
constexpr unsigned CM_EXIT = 0xB01B;
constexpr std::intptr_t DLGC_WANTARROWS = 1;

struct TMessage {
    unsigned Msg = 0;
    std::intptr_t Result = 0;
};

struct TSizeConstraints {
    int MinWidth = 0;
    int MinHeight = 0;
};

// Qt key -> virtual-key code, never 0: every key press reaches KeyDown.
// The keypad modifier picks the keypad's own codes.
std::uint16_t VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = Qt::NoButton);

class TCustomControl : public TControlBase {
    Q_OBJECT
public:
    // AOwner is the Qt parent. The control takes its parent's background
    // colour (the window colour until it has one).
    explicit TCustomControl(QWidget* AOwner = nullptr);
    ~TCustomControl() override;

    int Left() const { return x(); }
    int Top() const { return y(); }
    int Width() const { return width(); }
    int Height() const { return height(); }
    // Sizes below the constraints are raised to them.
    virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    void SetWidth(int w) { SetBounds(Left(), Top(), w, Height()); }
    void SetHeight(int h) { SetBounds(Left(), Top(), Width(), h); }
    const TSizeConstraints& Constraints() const { return constraints_; }
    // Applies the new constraints to the current size at once.
    void SetConstraints(const TSizeConstraints& c);

    // TabStop: Tab reaches the control (StrongFocus); without it the control
    // still takes the focus on a click or SetFocus.
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool on);
    // Kept for the form's sake; the surface already makes drawing flicker-free.
    bool DoubleBuffered() const { return doubleBuffered_; }
    void SetDoubleBuffered(bool on) { doubleBuffered_ = on; }
    bool Focused() const { return hasFocus(); }
    void SetFocus() { setFocus(Qt::OtherFocusReason); }

    TComponentState ComponentState() const { return state_; }
    // Loading sets csLoading and csReading, as reading a stored form does.
    void BeginLoading() { state_ |= csLoading | csReading; }
    void EndLoading() { state_ &= ~(csLoading | csReading); }
    void SetComponentFlag(TComponentStateFlag flag, bool on) { state_ = on ? (state_ | flag) : (state_ & ~flag); }

    // The parent's background colour as a fixed colour, or clWindow without a parent.
    TColor Color() const;
    // Draws on the control's own surface; what it draws shows at the next
    // flush, also outside a paint request.
    TCanvas& Canvas();
    // The surface as last drawn.
    const QImage& Surface() const { return surface_; }
    // Paints the whole control at once when it is visible; does nothing when hidden.
    void Refresh();

    // Handles a message by number; the base answers nothing (Result 0).
    virtual void Dispatch(TMessage& message);

protected:
    // Draws the area Canvas().ClipRect() on Canvas().
    virtual void Paint() {}
    virtual void MouseDown(TMouseButton, TShiftState, int, int) {}
    virtual void MouseMove(TShiftState, int, int) {}
    virtual void MouseUp(TMouseButton, TShiftState, int, int) {}
    // Key is a virtual-key code; setting it to 0 marks the key as handled.
    virtual void KeyDown(std::uint16_t&, TShiftState) {}
    // The toolkit's own handling of a message.
    void DefaultHandler(TMessage&) {}

    // Arrows, when the control asks for them (WM_GETDLGCODE).
    bool OwnsKey(const QKeyEvent& key) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void changeEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void EnsureSurface();
    bool WantsArrows();
    void PaintArea(const QRect& area);

    QImage surface_;
    std::unique_ptr<TCanvas> canvas_;
    QRegion drawnOutsidePaint_; // drawn by Canvas but not yet on screen
    QRegion unpainted_;         // not painted since the last resize or show
    bool painting_ = false;
    TSizeConstraints constraints_;
    TComponentState state_ = 0;
    bool tabStop_ = false;
    bool doubleBuffered_ = false;
};

// Reads a stored form into a control: sets csLoading and csReading, runs
// write (which calls the property writers in their declared order), then
// clears them, also when write throws.
template <typename Control, typename Fn>
void ReadStoredForm(Control& control, Fn write)
{
    struct Guard {
        Control& c;
        ~Guard() { c.EndLoading(); }
    } guard{control};
    control.BeginLoading();
    write(control);
}
