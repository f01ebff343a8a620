#pragma once
// The controls' accessibility events go out through here, so that tests can
// watch them on a platform without an accessibility bridge (offscreen), where
// Qt drops every event.
class QAccessibleEvent;

using TAccessibleEventSink = void (*)(QAccessibleEvent* event);

// Hands the event to Qt, which passes it on while assistive technology
// listens, or to the installed sink instead.
void SendAccessibleEvent(QAccessibleEvent& event);
// nullptr restores Qt's delivery; returns the sink installed before.
TAccessibleEventSink InstallAccessibleEventSink(TAccessibleEventSink sink);
