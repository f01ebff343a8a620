// Draws the application icon: a spike train on a sheet of graph paper, in
// the chart's colours. One drawing, given as data in a 256-unit square, is
// written both as SVG and as PNGs. Run by scripts/make-icons.sh.
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>
#include <vector>

namespace {

// One path command under its SVG letter, read by both ToPath and ToSvgPath. Points needs one entry
// for M and L and two for Q, since ToPath indexes them directly.
struct TStep {
    char Op; // 'M' move, 'L' line, 'Q' quadratic curve (control point, end)
    std::vector<QPointF> Points;
};

// The membrane potential: charging curves, spikes, resets.
const std::vector<TStep> Trace = {
    {'M', {{34, 184}}},  {'Q', {{70, 182}, {94, 150}}},   {'L', {{102, 52}}},
    {'L', {{110, 198}}}, {'Q', {{142, 190}, {164, 150}}}, {'L', {{172, 52}}},
    {'L', {{180, 198}}}, {'Q', {{208, 192}, {224, 166}}},
};
// The injected current: a step on, under the trace.
const std::vector<TStep> Current = {{'M', {{34, 224}}}, {'L', {{60, 224}}}, {'L', {{60, 212}}}, {'L', {{224, 212}}}};

const QColor Paper(250, 252, 240), Edge(40, 90, 60), Grid(200, 225, 210), Blue(0, 0, 255), Red(255, 0, 0);
// A stroke is centred on its outline, so the 8-unit edge of a sheet from 12 to 244 covers 8 to 248
// and stays within the 256-unit square.
const QRectF Sheet(12, 12, 232, 232);
constexpr double Radius = 36, EdgeWidth = 8, TraceWidth = 16, CurrentWidth = 10;
constexpr int GridStep = 32;

QPainterPath ToPath(const std::vector<TStep>& steps)
{
    QPainterPath path;
    for (const TStep& s : steps) {
        if (s.Op == 'M')
            path.moveTo(s.Points[0]);
        else if (s.Op == 'L')
            path.lineTo(s.Points[0]);
        else
            path.quadTo(s.Points[0], s.Points[1]);
    }
    return path;
}

QString ToSvgPath(const std::vector<TStep>& steps)
{
    QStringList parts;
    for (const TStep& s : steps) {
        // Uppercase letters mean absolute coordinates in SVG, as in ToPath's calls; a Q step with
        // points (70, 182) and (94, 150) becomes "Q 70 182 94 150".
        QString part(QLatin1Char(s.Op));
        for (const QPointF& p : s.Points)
            part += QStringLiteral(" %1 %2").arg(p.x()).arg(p.y());
        parts << part;
    }
    return parts.join(QLatin1Char(' '));
}

QPen Stroke(const QColor& color, double width)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Draws in the 256-unit square; the caller sets the scale. Later shapes cover earlier ones, so the
// order is sheet, grid, current, trace, and Svg writes its elements in the same order.
void Paint(QPainter& p)
{
    p.setPen(Stroke(Edge, EdgeWidth));
    p.setBrush(Paper);
    p.drawRoundedRect(Sheet, Radius, Radius);
    p.setPen(QPen(Grid, 4));
    // Lines fall at 64, 96, 128, 160 and 192; 224 fails the test. Svg repeats these bounds.
    for (int at = GridStep * 2; at < 256 - GridStep; at += GridStep) {
        p.drawLine(QPointF(at, 24), QPointF(at, 232));
        p.drawLine(QPointF(24, at), QPointF(232, at));
    }
    // Without this the sheet's brush would fill the open curves with the paper colour.
    p.setBrush(Qt::NoBrush);
    p.setPen(Stroke(Red, CurrentWidth));
    p.drawPath(ToPath(Current));
    p.setPen(Stroke(Blue, TraceWidth));
    p.drawPath(ToPath(Trace));
}

QString Svg()
{
    QString grid;
    for (int at = GridStep * 2; at < 256 - GridStep; at += GridStep)
        grid += QStringLiteral("M %1 24 V 232 M 24 %1 H 232 ").arg(at);
    const auto stroke = [](const QColor& c, double w) {
        return QStringLiteral(
                   "fill=\"none\" stroke=\"%1\" stroke-width=\"%2\" stroke-linecap=\"round\" "
                   "stroke-linejoin=\"round\"")
            .arg(c.name())
            .arg(w);
    };
    // Each arg call fills the lowest-numbered markers left, so the calls must follow the
    // numbering; a call with two strings fills two. The second literal is filled on its own before
    // the join, so its markers start again at %1.
    return QStringLiteral(
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n"
               "  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\" fill=\"%6\" stroke=\"%7\" "
               "stroke-width=\"%8\"/>\n"
               "  <path d=\"%9\" fill=\"none\" stroke=\"%10\" stroke-width=\"4\"/>\n")
               .arg(Sheet.x())
               .arg(Sheet.y())
               .arg(Sheet.width())
               .arg(Sheet.height())
               .arg(Radius)
               .arg(Paper.name(), Edge.name())
               .arg(EdgeWidth)
               .arg(grid.trimmed(), Grid.name())
           + QStringLiteral("  <path d=\"%1\" %2/>\n  <path d=\"%3\" %4/>\n</svg>\n")
                 .arg(ToSvgPath(Current), stroke(Red, CurrentWidth), ToSvgPath(Trace), stroke(Blue, TraceWidth));
}

bool WritePng(int size, const QString& path)
{
    QImage image(size, size, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, and Paint leaves the area outside the rounded corners
    // untouched, so the image must be cleared first.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // At size 16 the factor is 0.0625, which makes the 16-unit trace one pixel wide.
    p.scale(size / 256.0, size / 256.0);
    Paint(p);
    p.end();
    return image.save(path, "PNG");
}

} // namespace

// usage: make-icon DIR NAME  -> DIR/NAME.svg and DIR/NAME-SIZE.png
int main(int argc, char** argv)
{
    // Qt takes the options it knows out of argc, so the count is tested after this.
    QGuiApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QString dir = QString::fromLocal8Bit(argv[1]), name = QString::fromLocal8Bit(argv[2]);
    QFile svg(dir + QLatin1Char('/') + name + QStringLiteral(".svg"));
    if (!svg.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    // The temporary stream flushes into the file when it is destroyed at the end of this
    // statement.
    QTextStream(&svg) << Svg();
    for (int size : {16, 32, 48, 64, 128, 256})
        if (!WritePng(size, QStringLiteral("%1/%2-%3.png").arg(dir, name).arg(size)))
            return 1;
    return 0;
}
