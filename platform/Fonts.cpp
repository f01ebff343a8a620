/*
 * Builds a QFont from font settings, sized in pixels, with the fallback family, when one is set,
 * after the first.
 */
#include "platform/Fonts.h"

#include <QStringList>

QFont MakeFont(const TFontSettings& f)
{
    const QString name = QString::fromStdString(f.Name);
    QFont font(name);
    if (!f.Fallback.empty())
        font.setFamilies(QStringList{name, QString::fromStdString(f.Fallback)});
    font.setPixelSize(f.PixelSize);
    font.setBold(f.Bold);
    if (f.Italic)
        font.setItalic(true);
    return font;
}
