#include "platform/ControlBase.h"

#include <QKeyEvent>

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
