#pragma once
// What every control of the program shares, whether it draws through a
// canvas (TCustomControl) or paints its face itself (the chart, the value
// slider, the gradient): keys it acts on stay its own, and colours are
// resolved against its palette only when drawn.
#include <QColor>
#include <QWidget>

#include "base/Colors.h"

class QImage;
class QKeyEvent;
class QRegion;

class TControlBase : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // A system colour as the control's palette has it; a fixed one as it is.
    QColor Resolve(TColor color) const;

protected:
    // Whether the control acts on this key itself. A menu or action shortcut
    // on it would otherwise take it first.
    virtual bool OwnsKey(const QKeyEvent&) { return false; }

    bool event(QEvent* e) override;

    // For a paint event: copies an RGB32 image's pixels in region straight
    // into the surface the event paints, when that is a 32-bit image at one
    // device pixel per pixel. A painter begun and an image drawn per
    // rectangle cost more than the few pixels a timer tick changes. Returns
    // false, having copied nothing, when the caller must paint instead.
    bool CopyToSurface(const QImage& image, const QRegion& region) const;
};
