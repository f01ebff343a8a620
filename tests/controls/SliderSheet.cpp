// Writes a PNG contact sheet of the range slider in every thumb style,
// orientation and tick style, enlarged so that single pixels can be seen.
//   slider_sheet [OUT.png]   (default: slider-sheet.png)
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "controls/MkRangeSlider.h"
#include "tests/common/TestPalette.h"

namespace {
// Renders sliders without showing them, enlarges each picture and draws them all onto one image,
// which is saved as a PNG. Shot takes a picture from a short-lived widget, Put draws it under its
// label, and main lays out the grid: horizontal sliders on the left, one row per thumb style, and
// the vertical ones side by side to their right.
constexpr int kZoom = 3;
constexpr int kLength = 200, kThickness = 40, kGap = 24, kLabel = 18;

const char* StyleName(TmkThumbStyle s)
{
    switch (s) {
    case rsTriangle: return "rsTriangle";
    case rsCorner: return "rsCorner";
    case rsArrow: return "rsArrow";
    default: return "rsStandard";
    }
}

QImage Shot(TmkThumbStyle style, TmkOrientation orientation, TmkTickStyle ticks)
{
    QWidget panel;
    panel.setPalette(TestPalette());
    // The panel owns the slider as its Qt child and deletes it on return, so nothing is deleted
    // here.
    auto* s = new TmkRangeSlider(&panel);
    s->SetMax(100);
    s->SetMinPosition(20);
    s->SetMaxPosition(70);
    s->SetThumbStyle(style);
    s->SetTickStyle(ticks);
    s->SetOrientation(orientation);
    if (orientation == rsHorizontal)
        s->SetBounds(0, 0, kLength, kThickness);
    else
        s->SetBounds(0, 0, kThickness, kLength);
    const QImage img = s->grab().toImage();
    // The fast transformation repeats pixels without blending them, so each becomes a sharp 3 by 3
    // block.
    return img.scaled(img.size() * kZoom, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

void Put(QPainter& p, int x, int y, const QString& label, const QImage& img)
{
    p.drawText(x, y + kLabel - 5, label);
    p.drawImage(x, y + kLabel, img);
}
} // namespace

int main(int argc, char** argv)
{
    // Qt reads the platform while QApplication is constructed, so this has to come first; a value
    // the caller has set is kept.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const QString out = argc > 1 ? argv[1] : "slider-sheet.png";
    const TmkThumbStyle styles[] = {rsStandard, rsTriangle, rsCorner, rsArrow};
    const TmkTickStyle tickStyles[] = {rsBottomRight, rsTopLeft};
    const int hw = kLength * kZoom, hh = kThickness * kZoom;
    const int left = 2 * (hw + kGap) + kGap;
    // The taller block decides: four rows take 4 * 162 = 648, the vertical sliders 660, so the
    // sheet is 684 high.
    const int height = std::max(4 * (hh + kLabel + kGap), 2 * kLabel + hw + kGap) + kGap;
    QImage sheet(left + 8 * (hh + kGap), height, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 2; ++col)
            Put(p, kGap + col * (hw + kGap), kGap + row * (hh + kLabel + kGap),
                QString("%1, rsHorizontal, %2").arg(StyleName(styles[row]), col ? "rsTopLeft" : "rsBottomRight"),
                Shot(styles[row], rsHorizontal, tickStyles[col]));
    // The tick style changes fastest: i = 5 is styles[2] with tickStyles[1], rsCorner with
    // rsTopLeft.
    for (int i = 0; i < 8; ++i) {
        const int x = left + i * (hh + kGap);
        Put(p, x, kGap, StyleName(styles[i / 2]), QImage());
        Put(p, x, kGap + kLabel, i % 2 ? "V, TL" : "V, BR", Shot(styles[i / 2], rsVertical, tickStyles[i % 2]));
    }
    p.end();
    if (!sheet.save(out)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
        return 1;
    }
    std::printf("%s\n", qPrintable(out));
    return 0;
}
