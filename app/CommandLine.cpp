/*
 * Turns the argument list into a TCommandLine and leaves printing and exiting to the caller.
 * ParseCommandLine lets Qt's parser sort the arguments, then picks one action, with a parse error
 * or stray argument ranking above help, and help above version. Failures become one line of text:
 * ParseError takes the parser's reason, Typed restores an unknown option as the user wrote it, and
 * Bad adds the program's name and the hint.
 */
#include "app/CommandLine.h"

#include <QCommandLineParser>

const char* const ZandorUsage =
    "usage: Zandor [-platform NAME] [-display DISPLAY]\n"
    "       Zandor --help | --version\n"
    "Simulates one spiking neuron live in a window.\n"
    "  -h, --help          show this text\n"
    "  -v, --version       print the program's version\n"
    "  -platform NAME      Qt platform plugin for the window (like QT_QPA_PLATFORM)\n"
    "  -display DISPLAY    X display for the window (like DISPLAY)\n"
    "Other Qt options (-reverse, -style, -geometry, ...) are refused: the window's layout is fixed.\n";

namespace {

QString Bad(const QString& what) { return QStringLiteral("Zandor: %1 (see Zandor --help)").arg(what); }

// The argument as typed that QCommandLineParser reported by its bare name.
QString Typed(const QStringList& args, const QString& name)
{
    for (const QString& arg : args.mid(1)) {
        // Cuts at the first '=' and then drops the leading dashes, so --foo=3 is compared as foo
        // and comes back whole as --foo=3.
        QString bare = arg.section(QLatin1Char('='), 0, 0);
        while (bare.startsWith(QLatin1Char('-')))
            bare.remove(0, 1);
        if (bare == name)
            return arg;
    }
    return name;
}

QString ParseError(const QCommandLineParser& parser, const QStringList& args)
{
    if (!parser.unknownOptionNames().isEmpty())
        return Bad(QStringLiteral("unknown option '%1'").arg(Typed(args, parser.unknownOptionNames().first())));
    // "Missing value after '-platform'." and the like.
    QString text = parser.errorText();
    // Bad puts its hint after the text, so the sentence's full stop must go.
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    if (!text.isEmpty())
        text[0] = text[0].toLower();
    return Bad(text);
}

} // namespace

TCommandLine ParseCommandLine(const QStringList& args)
{
    // Qt's own options are words after one dash; --help and -h work as well.
    QCommandLineParser parser;
    // By default Qt reads one dash as a run of single letters, so -platform would be taken as -p,
    // -l, -a and so on.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    const QCommandLineOption platform(QStringLiteral("platform"), QString(), QStringLiteral("NAME"));
    const QCommandLineOption display(QStringLiteral("display"), QString(), QStringLiteral("DISPLAY"));
    parser.addOptions({help, version, platform, display});

    TCommandLine result;
    if (!parser.parse(args)) {
        result.Action = TCommandLine::TAction::Error;
        result.Error = ParseError(parser, args);
    } else if (!parser.positionalArguments().isEmpty()) {
        result.Action = TCommandLine::TAction::Error;
        result.Error = Bad(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));
    } else if (parser.isSet(help)) {
        result.Action = TCommandLine::TAction::Help;
    } else if (parser.isSet(version)) {
        result.Action = TCommandLine::TAction::Version;
    }
    result.Platform = parser.value(platform);
    result.Display = parser.value(display);
    for (const QCommandLineOption* option : {&platform, &display}) {
        // Written as -platform= the option is set with an empty value, which main would treat as
        // not given. Only Run turns into Error here, so help, version and the first error found
        // stand.
        if (result.Action == TCommandLine::TAction::Run && parser.isSet(*option) && parser.value(*option).isEmpty()) {
            result.Action = TCommandLine::TAction::Error;
            result.Error = Bad(QStringLiteral("empty value for '-%1'").arg(option->names().first()));
        }
    }
    return result;
}
