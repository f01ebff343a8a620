// The cost floor of the running window: the least a Qt Widgets program does
// to show a strip chart that grows by one short line every 10 ms tick. A
// timer draws one line into a cached 545 x 299 image and repaints that
// line's rectangle. scripts/measure.sh runs it beside Zandor; when its window
// closes it prints the ticks it handled and the seconds its timer ran, in
// Zandor's words.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cmath>
#include <cstdio>

namespace {

class TFloorChart : public QWidget {
public:
    TFloorChart()
    {
        setWindowTitle(QStringLiteral("Zandor floor"));
        setFixedSize(545, 299);
        setAttribute(Qt::WA_OpaquePaintEvent);
        FImage = QImage(size(), QImage::Format_RGB32);
        FImage.fill(Qt::white);
        FTimer.setTimerType(Qt::PreciseTimer);
        connect(&FTimer, &QTimer::timeout, this, &TFloorChart::Tick);
        FTimer.start(10);
        FRunning.start();
    }
    long long Ticks() const { return FTicks; }
    double Seconds() const { return FRunning.elapsed() / 1000.0; }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter p(this);
        p.drawImage(event->rect(), FImage, event->rect());
    }

private:
    QImage FImage;
    QTimer FTimer;
    QElapsedTimer FRunning;
    long long FTicks = 0;

    // A sweep of 1000 ticks over 444 columns, as the chart's time axis.
    static QPoint Point(long long t)
    {
        const int ms = int(t % 1000);
        return {50 + int(std::lround(ms * 0.444)), 140 + int(std::lround(60 * std::sin(ms * 0.05)))};
    }

    void Tick()
    {
        ++FTicks;
        const QPoint a = Point(FTicks - 1), b = Point(FTicks);
        QPainter p(&FImage);
        p.setPen(QPen(Qt::blue, 1));
        p.drawLine(a, b);
        p.end();
        repaint(QRect(a, b).normalized().adjusted(-1, -1, 1, 1));
    }
};

} // namespace

int main(int argc, char** argv)
{
    // As Zandor runs: no shared-memory flushes, no scaling.
    qputenv("QT_XCB_NO_MITSHM", "1");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    TFloorChart chart;
    chart.show();
    const int code = app.exec();
    std::fprintf(stderr, "ticks: %lld\nrunning seconds: %.3f\n", chart.Ticks(), chart.Seconds());
    return code;
}
