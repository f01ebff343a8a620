/*
 * Presents the slider to assistive technology as a group with one adjustable child per thumb. The
 * group's interface makes its children when first asked and keeps their ids, while a thumb holds
 * only a guarded pointer and its side, and reads the slider at each query. Values travel both
 * ways: a request to set one goes through the slider's public position writers, and a move there
 * comes back through RangeSliderThumbMoved as an event on the slider that carries the child's
 * index.
 */
#include "controls/MkRangeSliderAccessible.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "controls/MkRangeSlider.h"
#include "platform/AccessibleEvents.h"

namespace {

QString GroupName(const TmkRangeSlider& slider) { return slider.accessibleName(); }

QString ThumbName(const TmkRangeSlider& slider, TmkThumb thumb)
{
    const QString group = GroupName(slider);
    if (group.isEmpty())
        return thumb == mkStartThumb ? QStringLiteral("Start") : QStringLiteral("End");
    return group + (thumb == mkStartThumb ? QStringLiteral(" start") : QStringLiteral(" end"));
}

// A thumb has no object of its own; it reads everything from the slider.
class TmkThumbAccessible : public QAccessibleInterface, public QAccessibleValueInterface {
public:
    TmkThumbAccessible(TmkRangeSlider* slider, TmkThumb thumb) : slider_(slider), thumb_(thumb) {}

    // QPointer turns null when the slider is destroyed, so a client still holding this interface
    // gets empty answers, not a dangling read.
    bool isValid() const override { return !slider_.isNull(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return Parent() ? Parent()->window() : nullptr; }
    QAccessibleInterface* parent() const override { return Parent(); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::Slider; }
    void setText(QAccessible::Text, const QString&) override {}

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        switch (t) {
        case QAccessible::Name: return ThumbName(*slider_, thumb_);
        case QAccessible::Value: return QString::number(Position());
        default: return {};
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid())
            return s;
        s.focusable = true;
        s.invisible = !slider_->isVisible();
        s.disabled = !slider_->isEnabled();
        return s;
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const TmkThumbBitmap& b = thumb_ == mkStartThumb ? slider_->MinThumb() : slider_->MaxThumb();
        const QRect local = b.BkgRect.ToQRect();
        // Clients work in screen coordinates, and childAt below tests its point against this same
        // rectangle.
        return QRect(slider_->mapToGlobal(local.topLeft()), local.size());
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters under multiple inheritance: the value interface is a separate base, so
        // the void pointer must address that part and not the object's start.
        return type == QAccessible::ValueInterface ? static_cast<QAccessibleValueInterface*>(this) : nullptr;
    }

    QVariant currentValue() const override { return isValid() ? Position() : 0; }
    QVariant minimumValue() const override
    {
        // These limits match the clamping in the slider's writers: with positions 2 and 8 in
        // 0..10, the start reports 0 to 8 and the end 2 to 10.
        return !isValid() ? 0 : thumb_ == mkStartThumb ? slider_->Min() : slider_->MinPosition();
    }
    QVariant maximumValue() const override
    {
        return !isValid() ? 0 : thumb_ == mkStartThumb ? slider_->MaxPosition() : slider_->Max();
    }
    QVariant minimumStepSize() const override { return 1; }
    // A request from outside the program: anything but a number is ignored;
    // the slider's writers clamp the rest.
    void setCurrentValue(const QVariant& value) override
    {
        bool ok = false;
        const double v = value.toDouble(&ok);
        // NaN is turned away here because it would pass through round and clamp and reach the cast
        // to int, which is undefined for it.
        if (!isValid() || !ok || std::isnan(v))
            return;
        constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
        // Clamped while still a double, as a cast from beyond the int range is undefined: 1e12
        // becomes 2147483647, which the writer can then limit to the thumb's own range.
        const int p = int(std::clamp(std::round(v), lo, hi));
        thumb_ == mkStartThumb ? slider_->SetMinPosition(p) : slider_->SetMaxPosition(p);
    }

private:
    int Position() const { return thumb_ == mkStartThumb ? slider_->MinPosition() : slider_->MaxPosition(); }
    QAccessibleInterface* Parent() const
    {
        return isValid() ? QAccessible::queryAccessibleInterface(slider_.data()) : nullptr;
    }

    QPointer<TmkRangeSlider> slider_;
    TmkThumb thumb_;
};

class TmkRangeSliderAccessible : public QAccessibleWidget {
public:
    explicit TmkRangeSliderAccessible(TmkRangeSlider* slider) : QAccessibleWidget(slider, QAccessible::Grouping) {}
    ~TmkRangeSliderAccessible() override
    {
        // Qt's registry owns the thumbs and knows them by id; they have no QObject whose end would
        // remove them, so they are deleted here. Id 0 marks a thumb never asked for.
        for (QAccessible::Id id : thumbs_)
            if (id)
                QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return 2; }
    QAccessibleInterface* child(int index) const override
    {
        if (index != mkStartThumb && index != mkEndThumb)
            return nullptr;
        QAccessible::Id& id = thumbs_[index];
        // Registered once and then looked up, so a client gets the same interface for the same
        // index.
        if (!id)
            id = QAccessible::registerAccessibleInterface(new TmkThumbAccessible(&Slider(), TmkThumb(index)));
        return QAccessible::accessibleInterface(id);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (int i = 0; i < 2; ++i)
            if (thumbs_[i] && QAccessible::accessibleInterface(thumbs_[i]) == child)
                return i;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (int i = 0; i < 2; ++i)
            if (QAccessibleInterface* c = child(i); c->rect().contains(x, y))
                return c;
        return nullptr;
    }

    QString text(QAccessible::Text t) const override
    {
        // The key help stands in only while the program has set no description of its own.
        if (t == QAccessible::Description && Slider().accessibleDescription().isEmpty())
            return QStringLiteral("Arrow keys move the start, Ctrl+arrow keys the end, Shift+arrow keys both.");
        return QAccessibleWidget::text(t);
    }

private:
    TmkRangeSlider& Slider() const { return *static_cast<TmkRangeSlider*>(widget()); }

    mutable std::array<QAccessible::Id, 2> thumbs_{};
};

} // namespace

void InstallRangeSliderAccessible() { InstallAccessibleFactory<TmkRangeSlider, TmkRangeSliderAccessible>(); }

void RangeSliderThumbMoved(TmkRangeSlider& slider, TmkThumb thumb)
{
    QAccessibleValueChangeEvent event(&slider, thumb == mkStartThumb ? slider.MinPosition() : slider.MaxPosition());
    // The thumb's enum value doubles as its child index, so it has to agree with child().
    event.setChild(thumb);
    SendAccessibleEvent(event);
}
