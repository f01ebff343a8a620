/*
 * Presents a value slider to assistive technology as a widget that also has a numeric value
 * interface. The adapter keeps no state of its own: queries read the slider it wraps, and a
 * requested value goes through the slider's own SetValue. News of a change travels the other way,
 * as an event that carries the new value.
 */
#include "components/AbVSliderAccessible.h"

#include <QAccessibleWidget>
#include <algorithm>
#include <cmath>

#include "components/AbVSlider.h"
#include "platform/AccessibleEvents.h"

namespace {

class TAbVSliderAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit TAbVSliderAccessible(TAbVSlider* slider) : QAccessibleWidget(slider, QAccessible::Slider) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // With two base classes the value interface lies at another address than the object, so
        // the cast must name it.
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && Slider().accessibleName().isEmpty())
            return Slider().SignalSettings().Name1;
        if (t == QAccessible::Value)
            return Slider().ValueText();
        return QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override { return double(Slider().Value()); }
    QVariant minimumValue() const override { return double(Slider().ValueFrom()); }
    QVariant maximumValue() const override { return double(Slider().ValueTo()); }
    QVariant minimumStepSize() const override
    {
        return double(SliderArrowStep(Slider().ValueFrom(), Slider().ValueTo()));
    }
    // A request from outside the program: anything but a number is ignored
    // rather than thrown at the caller.
    void setCurrentValue(const QVariant& value) override
    {
        bool ok = false;
        const double v = value.toDouble(&ok);
        // NaN must go first, as SetValue throws on it. Clamping in double before narrowing keeps
        // huge requests in float's range: 1e300 on a 0 to 100 slider becomes 100.
        if (ok && !std::isnan(v))
            Slider().SetValue(float(std::clamp(v, double(Slider().ValueFrom()), double(Slider().ValueTo()))));
    }

private:
    TAbVSlider& Slider() const { return *static_cast<TAbVSlider*>(widget()); }
};

} // namespace

void InstallAbVSliderAccessible() { InstallAccessibleFactory<TAbVSlider, TAbVSliderAccessible>(); }

void AbVSliderValueChanged(TAbVSlider& slider)
{
    QAccessibleValueChangeEvent event(&slider, double(slider.Value()));
    SendAccessibleEvent(event);
}
