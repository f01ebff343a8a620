/*
 * Routes each accessibility event to a single receiver: the process-wide sink if one is installed,
 * otherwise Qt's own delivery.
 */
#include "platform/AccessibleEvents.h"

#include <QAccessible>

namespace {
TAccessibleEventSink sink = nullptr;
}

void SendAccessibleEvent(QAccessibleEvent& event)
{
    if (sink)
        sink(&event);
    else
        QAccessible::updateAccessibility(&event);
}

TAccessibleEventSink InstallAccessibleEventSink(TAccessibleEventSink next)
{
    const TAccessibleEventSink before = sink;
    sink = next;
    return before;
}
