// Draws the About box's picture: a plotted curve on graph paper with an
// f(x) label, 120 x 120, with alpha. Run by scripts/make-about-picture.sh.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2)
        return 2;
    QImage image(120, 120, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // The sheet, with rounded corners so the alpha shows.
    const QRectF sheet(4.5, 4.5, 111, 111);
    p.setPen(QPen(QColor(40, 90, 60), 1));
    p.setBrush(QColor(250, 252, 240, 235));
    p.drawRoundedRect(sheet, 8, 8);
    p.setClipRect(sheet.adjusted(1, 1, -1, -1));
    for (int i = 10; i < 116; i += 5) {
        p.setPen(QPen(i % 25 == 10 ? QColor(120, 180, 150) : QColor(200, 225, 210), 1));
        p.drawLine(QPointF(i + 0.5, 5), QPointF(i + 0.5, 115));
        p.drawLine(QPointF(5, i + 0.5), QPointF(115, i + 0.5));
    }
    p.setClipping(false);

    // Axes and a spiking curve.
    p.setPen(QPen(QColor(30, 30, 30), 1.5));
    p.drawLine(QPointF(15, 100), QPointF(110, 100));
    p.drawLine(QPointF(15, 100), QPointF(15, 12));
    QPainterPath curve(QPointF(15, 90));
    for (int x = 15; x <= 108; ++x) {
        const double phase = std::fmod((x - 15) / 31.0, 1.0);
        curve.lineTo(x, phase > 0.9 ? 24 : 90 - 45 * phase * phase);
    }
    p.setPen(QPen(QColor(20, 60, 200), 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(curve);

    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(20);
    font.setItalic(true);
    p.setFont(font);
    p.setPen(QColor(180, 30, 30));
    p.drawText(QRectF(56, 6, 58, 26), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("f(x)"));
    p.end();
    return image.save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
