/*
 * Paints a vertical colour blend row by row. A paint resolves both end colours, then fills just
 * the dirty rows, taking each row's colour from its place in the full height, so a partial repaint
 * matches its surroundings.
 */
#include "components/Gradient.h"

#include <QPaintEvent>
#include <QPainter>

QColor GradientRowColor(const QColor& from, const QColor& to, int y, int height)
{
    // One row leaves height - 1 at 0, which cannot divide.
    if (height <= 1)
        return from;
    // Channels 0 to 255 over 3 rows give 0, 128, 255.
    const double t = double(y) / (height - 1);
    const auto channel = [t](int a, int b) { return qRound(a + (b - a) * t); };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()), channel(from.blue(), to.blue()));
}

TAbGradient::TAbGradient(QWidget* parent) : TControlBase(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TAbGradient::SetGradSettings(const TGradSettings& settings)
{
    FGradSettings = settings;
    update();
}

void TAbGradient::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QColor from = Resolve(FGradSettings.ColorFrom);
    const QColor to = Resolve(FGradSettings.ColorTo);
    const QRect dirty = event->rect();
    for (int y = dirty.top(); y <= dirty.bottom(); ++y)
        painter.fillRect(dirty.left(), y, dirty.width(), 1, GradientRowColor(from, to, y, height()));
}
