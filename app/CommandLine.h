#pragma once
#include <QString>
#include <QStringList>

// What Zandor's command line asks for. Of Qt's generic options only
// -platform and -display are honoured (they choose where the window shows,
// not how it looks); the others (-reverse, -style, -geometry, -title...)
// would change the fixed window and are refused like any unknown option.
struct TCommandLine {
    enum class TAction { Run, Help, Version, Error };
    TAction Action = TAction::Run;
    QString Error;    // one line naming the bad argument, for Error
    QString Platform; // -platform NAME; empty when not given
    QString Display;  // -display NAME; empty when not given
};

// args holds the program's name first, as argv does.
TCommandLine ParseCommandLine(const QStringList& args);

extern const char* const ZandorUsage;
