/*
 * Tests the platform's control base classes with two small controls that record what they were
 * asked to do. Probe keeps the clip rectangle of each Paint and fills it blue, so a test can check
 * both the record and the grabbed pixels. Copier notes whether its image was copied to the surface
 * or drawn by a painter. Since showing or grabbing a control can paint it, the tests that look at
 * a later paint empty the record first.
 */
#include <gtest/gtest.h>

#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <stdexcept>

#include "platform/ColorResolve.h"
#include "platform/ControlBase.h"
#include "platform/Controls.h"
#include "tests/common/Rows.h"
#include "tests/common/TestPalette.h"

namespace {
// Records every Paint with the area it was asked to paint, and fills it.
class Probe : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    std::vector<TRect> paints;

protected:
    void Paint() override
    {
        // The areas are kept in a list because one exposure may be painted in several pieces.
        paints.push_back(Canvas().ClipRect());
        Canvas().Brush.Color = clBlue;
        Canvas().FillRect(Canvas().ClipRect());
    }
};

// Paints its image through CopyToSurface where that can, else with a painter.
class Copier : public TControlBase {
public:
    using TControlBase::TControlBase;
    QImage image;
    bool copied = false;

protected:
    void paintEvent(QPaintEvent* e) override
    {
        copied = CopyToSurface(image, e->region());
        if (copied)
            return;
        // The painter is made only once the copy was refused, and draws the whole image; Qt clips
        // it to the exposed region.
        QPainter p(this);
        p.drawImage(0, 0, image);
    }
};
} // namespace

TEST(CustomControl, SetBoundsRaisesSizesToTheConstraints)
{
    struct Case {
        int w, h, expectedW, expectedH;
    };
    // With a minimum of 50 by 10, a width of 20 becomes 50 and a height of 5 becomes 10, each
    // without touching the other side. The position stays at 3, 4.
    const Case cases[] = {{200, 32, 200, 32}, {20, 32, 50, 32}, {200, 5, 200, 10}, {1, 1, 50, 10}};
    for (auto c : cases) {
        Probe p;
        p.SetConstraints({50, 10});
        p.SetBounds(3, 4, c.w, c.h);
        EXPECT_EQ(p.Width(), c.expectedW);
        EXPECT_EQ(p.Height(), c.expectedH);
        EXPECT_EQ(p.Left(), 3);
        EXPECT_EQ(p.Top(), 4);
    }
}

TEST(CustomControl, NewConstraintsApplyToTheCurrentSize)
{
    Probe p;
    p.SetBounds(0, 0, 30, 200);
    // The opposite order to the test above: the width of 30 rises to 50 at once, while 200 is
    // already above 10 and stays.
    p.SetConstraints({50, 10});
    EXPECT_EQ(p.Width(), 50);
    EXPECT_EQ(p.Height(), 200);
}

TEST(CustomControl, ReadStoredFormClearsLoadingAlsoWhenAWriterThrows)
{
    Probe p;
    // Starts at 0, so a callback that is not run fails the comparison below.
    TComponentState during = 0;
    ReadStoredForm(p, [&](Probe& c) { during = c.ComponentState(); });
    EXPECT_EQ(during, csLoading | csReading);
    EXPECT_EQ(p.ComponentState(), 0u);
    // The exception has to reach the caller, and the state must still be back at 0 afterwards.
    EXPECT_THROW(ReadStoredForm(p, [](Probe&) { throw std::runtime_error("bad"); }), std::runtime_error);
    EXPECT_EQ(p.ComponentState(), 0u);
}

TEST(CustomControl, RefreshPaintsTheWholeControlAtOnceOnlyWhenVisible)
{
    QWidget window;
    auto* p = new Probe(&window);
    p->SetBounds(0, 0, 40, 20);
    p->Refresh();
    EXPECT_TRUE(p->paints.empty()); // hidden
    window.show();
    // Showing the window may have painted already; emptying the record leaves the count to Refresh
    // alone.
    p->paints.clear();
    // No event loop runs before the check, so the paint has to happen inside the call.
    p->Refresh();
    ASSERT_EQ(p->paints.size(), 1u);
    EXPECT_EQ(p->paints[0], (TRect{0, 0, 40, 20}));
}

TEST(CustomControl, ExposurePaintsTheExposedArea)
{
    Probe p;
    p.SetBounds(0, 0, 40, 20);
    const QImage shot = p.grab(QRect(5, 6, 10, 4)).toImage();
    ASSERT_EQ(p.paints.size(), 1u);
    // QRect takes a width and height, TRect the right and bottom edges: 5 + 10 = 15 and 6 + 4 =
    // 10.
    EXPECT_EQ(p.paints[0], (TRect{5, 6, 15, 10}));
    EXPECT_EQ(shot.pixel(0, 0) & 0xFFFFFF, 0x0000FFu);
}

TEST(CustomControl, DrawingOutsidePaintShowsWithoutAPaintOnlyWhileVisible)
{
    // Hidden, the next exposure paints afresh over whatever was drawn.
    for (bool visible : {true, false}) {
        QWidget window;
        auto* p = new Probe(&window);
        p->SetBounds(0, 0, 40, 20);
        if (visible)
            window.show();
        p->grab(); // first exposure
        p->paints.clear();
        p->Canvas().Brush.Color = clLime;
        p->Canvas().FillRect({2, 2, 6, 6});
        const QImage shot = p->grab(QRect(0, 0, 8, 8)).toImage();
        // The point 3, 3 lies inside the lime square and 7, 7 outside it but within the grab, so
        // the second is blue in both cases.
        EXPECT_EQ(shot.pixel(3, 3) & 0xFFFFFF, visible ? 0x00FF00u : 0x0000FFu) << visible;
        EXPECT_EQ(shot.pixel(7, 7) & 0xFFFFFF, 0x0000FFu);
        for (const TRect& r : p->paints) // the rest of the exposure is painted around it
            EXPECT_TRUE(!visible || !PtInRect(r, {3, 3}));
    }
}

TEST(CustomControl, TakesItsParentsBackgroundColour)
{
    Probe orphan;
    EXPECT_EQ(orphan.Color(), clWindow);
    QWidget panel;
    QPalette pal = TestPalette();
    pal.setColor(QPalette::Window, QColor(12, 34, 56));
    panel.setPalette(pal);
    auto* p = new Probe(&panel);
    EXPECT_EQ(p->Color(), RGBColor(12, 34, 56));
}

TEST(CustomControl, TabStopDecidesWhetherTabReachesIt)
{
    for (bool tabStop : {true, false}) {
        SCOPED_TRACE(tabStop ? "a tab stop" : "no tab stop");
        QWidget window;
        // Tab follows the order of creation, so with p skipped the focus goes from before to
        // after.
        auto* before = new Probe(&window);
        auto* p = new Probe(&window);
        auto* after = new Probe(&window);
        before->SetTabStop(true);
        after->SetTabStop(true);
        p->SetTabStop(tabStop);
        EXPECT_EQ(p->focusPolicy(), tabStop ? Qt::StrongFocus : Qt::ClickFocus);
        window.show();
        // A widget has the focus only in an active window, so hasFocus would fail without this
        // wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        before->setFocus();
        ASSERT_TRUE(before->hasFocus());
        QTest::keyClick(window.windowHandle(), Qt::Key_Tab);
        EXPECT_TRUE((tabStop ? p : after)->hasFocus());
    }
}

// On the window's surface an RGB32 image is copied straight in; an image of
// any other format is drawn by the painter, which converts its pixels.
TEST(ControlBase, CopyToSurfaceCopiesOnlyPixelsTheSurfaceHoldsAlike)
{
    struct Case {
        const char* name;
        QImage::Format image;
        bool copies;
    };
    const Case cases[] = {
        {"RGB32", QImage::Format_RGB32, true},
        {"RGB16", QImage::Format_RGB16, false},
        {"RGB888", QImage::Format_RGB888, false},
        {"ARGB32", QImage::Format_ARGB32, false},
    };
    ForEachRow(cases, [](const Case& c) {
        Copier w;
        w.resize(16, 16);
        QImage image(16, 16, QImage::Format_RGB32);
        // Red grows with x and green with y, so a shifted or transposed picture would not match.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                image.setPixel(x, y, qRgb(x * 16, y * 16, 200));
        w.image = image.convertToFormat(c.image);
        // Taken from the converted image because RGB16 loses low bits: a blue of 200 is 25 in five
        // bits and widens to 206.
        const QImage expected = w.image.convertToFormat(QImage::Format_RGB32);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        const auto onScreen = [&] {
            return w.screen()->grabWindow(w.winId(), 0, 0, 16, 16).toImage().convertToFormat(QImage::Format_RGB32);
        };
        w.repaint();
        EXPECT_EQ(w.copied, c.copies);
        // repaint runs paintEvent before it returns, so copied can be checked at once, but the
        // screen may show the pixels later; hence up to two seconds of waiting.
        EXPECT_TRUE(QTest::qWaitFor([&] { return onScreen() == expected; }, 2000));
    });
}

TEST(CustomControl, EveryKeyHasAVirtualKeyCode)
{
    // Shifted characters give the code of their key, as '!' gives '1' and '<' that of the comma.
    // Function keys run on from F1: 0x70 + 23 = 0x87 for F24. The keypad modifier changes the code
    // of 5 and plus but not of the left arrow, and a key without a code of its own gives VK_OTHER.
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        std::uint16_t vk;
    } cases[] = {
        {Qt::Key_A, {}, 'A'},
        {Qt::Key_7, {}, '7'},
        {Qt::Key_Left, {}, VK_LEFT},
        {Qt::Key_Left, Qt::KeypadModifier, VK_LEFT},
        {Qt::Key_Shift, {}, VK_SHIFT},
        {Qt::Key_F1, {}, 0x70},
        {Qt::Key_F5, {}, 0x74},
        {Qt::Key_F24, {}, 0x87},
        {Qt::Key_Insert, {}, 0x2D},
        {Qt::Key_Return, {}, 0x0D},
        {Qt::Key_Enter, Qt::KeypadModifier, 0x0D},
        {Qt::Key_Comma, {}, 0xBC},
        {Qt::Key_Less, {}, 0xBC},
        {Qt::Key_Exclam, {}, '1'},
        {Qt::Key_5, Qt::KeypadModifier, 0x65},
        {Qt::Key_Plus, Qt::KeypadModifier, 0x6B},
        {Qt::Key_Plus, {}, 0xBB},
        {Qt::Key_Adiaeresis, {}, VK_OTHER},
        {Qt::Key_unknown, {}, VK_OTHER},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VirtualKeyOf(c.key, c.modifiers), c.vk) << std::hex << c.key;
}
