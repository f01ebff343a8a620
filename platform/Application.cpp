#include "platform/Application.h"

#include <QMessageBox>
#include <QMetaObject>
#include <exception>

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    // Qt aborts on an exception that leaves an event handler; catching it
    // here, around the dispatch, keeps timers and input working afterwards.
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowException(QString::fromUtf8(e.what()));
    } catch (...) {
        ShowException(QStringLiteral("Unknown exception"));
    }
    return false;
}

void TApplication::ShowException(const QString& message)
{
    // A handler that raises on every tick must not stack a box per tick:
    // one box at a time, repeats of the waiting message folded into it.
    if (!pending_.empty() && pending_.back() == message)
        return;
    pending_.push_back(message);
    if (!showing_ && pending_.size() == 1)
        QMetaObject::invokeMethod(this, &TApplication::ShowPending, Qt::QueuedConnection);
}

void TApplication::ShowPending()
{
    if (showing_)
        return;
    showing_ = true;
    while (!pending_.empty()) {
        const QString message = pending_.front();
        if (MessageSink)
            MessageSink(message);
        else
            QMessageBox::critical(activeWindow(), applicationDisplayName(), message);
        pending_.pop_front();
    }
    showing_ = false;
}
