#pragma once
// The controls' accessibility events go out through here, so that tests can
// watch them on a platform without an accessibility bridge (offscreen), where
// Qt drops every event.
#include <QAccessible>
#include <QString>

class QAccessibleEvent;

// Installs, once per process, a factory that gives each control of class W
// the interface I.
template <typename W, typename I>
void InstallAccessibleFactory()
{
    static const bool installed =
        (QAccessible::installFactory([](const QString& key, QObject* object) {
             auto* control = key == QLatin1String(W::staticMetaObject.className()) ? qobject_cast<W*>(object) : nullptr;
             return control ? static_cast<QAccessibleInterface*>(new I(control)) : nullptr;
         }),
         true);
    (void)installed;
}

using TAccessibleEventSink = void (*)(QAccessibleEvent* event);

// Hands the event to Qt, which passes it on while assistive technology
// listens, or to the installed sink instead.
void SendAccessibleEvent(QAccessibleEvent& event);
// nullptr restores Qt's delivery; returns the sink installed before.
TAccessibleEventSink InstallAccessibleEventSink(TAccessibleEventSink sink);
