#pragma once
#include <QEvent>
#include <QPaintEvent>
#include <QTest>
#include <QWidget>
#include <string>

// Records the areas a widget paints, so a test can wait for a pending paint
// instead of sleeping: a fault then fails an assertion, it does not hang.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* widget) { widget->installEventFilter(this); }

    QRegion painted;

    // Processes events until area has been painted since the watch began (or
    // the last Reset); false after timeoutMs without it.
    bool WaitFor(const QRegion& area, int timeoutMs = 5000)
    {
        return QTest::qWaitFor([&] { return (area - painted).isEmpty(); }, timeoutMs);
    }
    void Reset() { painted = QRegion(); }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(e)->region();
        return false;
    }
};

// "" when the images are equal, else where they first differ.
inline std::string ImageDifference(const QImage& actual, const QImage& expected)
{
    if (actual.size() != expected.size())
        return "size " + std::to_string(actual.width()) + "x" + std::to_string(actual.height()) + ", expected "
               + std::to_string(expected.width()) + "x" + std::to_string(expected.height());
    const QImage a = actual.convertToFormat(QImage::Format_RGB32), e = expected.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != e.pixel(x, y))
                return "first at (" + std::to_string(x) + ", " + std::to_string(y)
                       + "): " + QColor(a.pixel(x, y)).name().toStdString() + ", expected "
                       + QColor(e.pixel(x, y)).name().toStdString();
    return "";
}
