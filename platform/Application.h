#pragma once
#include <QApplication>
#include <QString>
#include <deque>
#include <functional>

// The application object. An exception that escapes any event handler
// (timer, click, key, paint) is caught at event dispatch: its message is
// shown in a message box, opened later from the event loop rather than inside
// the catch, and the program goes on.
class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Queues an exception's message for display.
    void ShowException(const QString& message);

    // Replaces the message box, for tests. Called from the event loop.
    std::function<void(const QString&)> MessageSink;

private:
    void ShowPending();

    std::deque<QString> pending_;
    bool showing_ = false;
};
