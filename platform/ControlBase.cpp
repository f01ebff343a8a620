#include "platform/ControlBase.h"

#include <QImage>
#include <QKeyEvent>
#include <QRegion>
#include <cstring>

#include "platform/ColorResolve.h"

QColor TControlBase::Resolve(TColor color) const { return ColorToQColor(color, palette()); }

bool TControlBase::event(QEvent* e)
{
    if (e->type() == QEvent::ShortcutOverride && OwnsKey(*static_cast<QKeyEvent*>(e))) {
        e->accept();
        return true;
    }
    return QWidget::event(e);
}

namespace {
// Opaque 32-bit pixels read the same in both formats.
bool SamePixels(QImage::Format from, QImage::Format to)
{
    const auto opaque32 = [](QImage::Format f) {
        return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32_Premultiplied;
    };
    return from == to || (from == QImage::Format_RGB32 && opaque32(to));
}
} // namespace

bool TControlBase::CopyToSurface(const QImage& image, const QRegion& region) const
{
    // While the widget paints into its window's surface, it is redirected
    // there; grab() and render() redirect it elsewhere or share a painter.
    QPoint offset;
    QPaintDevice* device = redirected(&offset);
    if (!device || sharedPainter() || device->devType() != QInternal::Image)
        return false;
    auto& surface = *static_cast<QImage*>(device);
    if (!surface.isDetached() || surface.devicePixelRatio() != 1 || image.devicePixelRatio() != 1
        || surface.depth() != 32 || !SamePixels(image.format(), surface.format()))
        return false;
    // A painter on the widget draws its pixel p at p - offset of the surface.
    const QRect reach = surface.rect().translated(offset) & image.rect();
    const qsizetype fromLine = image.bytesPerLine(), toLine = surface.bytesPerLine();
    for (QRect r : region) {
        r &= reach;
        if (r.isEmpty())
            continue;
        const uchar* src = image.constBits() + r.top() * fromLine + r.left() * 4;
        uchar* dst = surface.bits() + (r.top() - offset.y()) * toLine + (r.left() - offset.x()) * 4;
        for (int y = 0; y < r.height(); ++y, src += fromLine, dst += toLine)
            std::memcpy(dst, src, std::size_t(r.width()) * 4);
    }
    return true;
}
