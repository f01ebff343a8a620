#include "platform/ControlBase.h"

#include <QImage>
#include <QKeyEvent>
#include <QRegion>

#include "platform/ColorResolve.h"
#include "platform/Graphics.h"

QColor TControlBase::Resolve(TColor color) const { return ColorToQColor(color, palette()); }

bool TControlBase::event(QEvent* e)
{
    if (e->type() == QEvent::ShortcutOverride && OwnsKey(*static_cast<QKeyEvent*>(e))) {
        e->accept();
        return true;
    }
    return QWidget::event(e);
}

bool TControlBase::CopyToSurface(const QImage& image, const QRegion& region) const
{
    // While the widget paints into its window's surface, it is redirected
    // there; grab() and render() redirect it elsewhere or share a painter.
    QPoint offset;
    QPaintDevice* device = redirected(&offset);
    if (!device || sharedPainter() || device->devType() != QInternal::Image)
        return false;
    auto& surface = *static_cast<QImage*>(device);
    if (!CopiesAsPainted(image, surface) || !surface.isDetached())
        return false;
    // A painter on the widget draws its pixel p at p - offset of the surface.
    for (const QRect& r : region)
        CopyPixels(image, r, surface, -offset);
    return true;
}
