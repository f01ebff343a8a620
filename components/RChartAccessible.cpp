/*
 * Supplies the chart's accessible texts. A name or description set on the widget wins; otherwise
 * the text is built when it is asked for, from the scales as they then stand, so it follows later
 * range changes without being told of them.
 */
#include "components/RChartAccessible.h"

#include <QAccessibleWidget>
#include <QStringList>

#include "components/RChart.h"
#include "platform/AccessibleEvents.h"

namespace {

class TRChartAccessible : public QAccessibleWidget {
public:
    explicit TRChartAccessible(TRChart* chart) : QAccessibleWidget(chart, QAccessible::Chart) {}

    QString text(QAccessible::Text t) const override
    {
        auto& chart = *static_cast<TRChart*>(widget());
        if (t == QAccessible::Name && chart.accessibleName().isEmpty())
            return QStringLiteral("Chart");
        if (t == QAccessible::Description && chart.accessibleDescription().isEmpty())
            return ChartScalesSummary(chart);
        // Qt's base class answers for texts set on the widget and for the other kinds of text.
        return QAccessibleWidget::text(t);
    }
};

} // namespace

void InstallRChartAccessible() { InstallAccessibleFactory<TRChart, TRChartAccessible>(); }

QString ChartScalesSummary(TRChart& chart)
{
    // The bottom caption names the time axis on the window's chart; it
    // stands for the first X scale when that has no caption of its own.
    QStringList parts;
    auto add = [&](const TChartScale& s, const QString& fallback) {
        // Hidden scales add no part, so a chart with none visible gets an empty summary.
        if (!s.Visible)
            return;
        const QString name = s.Caption.Text.isEmpty() ? fallback : s.Caption.Text;
        parts << QStringLiteral("%1 %2 to %3").arg(name).arg(s.RangeLow).arg(s.RangeHigh);
    };
    const QString& caption = chart.Caption().Text;
    for (int layer = 1; layer <= 4; ++layer)
        add(chart.ScaleX(layer), layer == 1 && !caption.isEmpty() ? caption : QStringLiteral("X%1").arg(layer));
    // Y scales do not borrow the chart's caption: an uncaptioned second one reads as Y2.
    for (int layer = 1; layer <= 4; ++layer)
        add(chart.ScaleY(layer), QStringLiteral("Y%1").arg(layer));
    return parts.join(QStringLiteral("; "));
}
