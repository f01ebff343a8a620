#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QIcon>
#include <QPlainTextEdit>
#include <QTimer>

#include "app/CommandLine.h"
#include "app/display/DisplayCheck.h"
#include "controls/MkRangeSlider.h"
#include "platform/Application.h"
#include "platform/FontConfigPreload.h"
#include "platform/VersionInfo.h"
#include "ui/about/uAbout.h"
#include "ui/main/uZandor.h"

namespace {

// The same reading as the About box's: the running executable's own resource.
int PrintVersion(char* program)
{
    int argc = 1;
    char* argv[] = {program, nullptr};
    QCoreApplication core(argc, argv);
    const QString version = TPJVersionInfo().FileVersion();
    if (version.isEmpty()) {
        std::fprintf(stderr, "Zandor: no version resource in %s\n",
                     qPrintable(QCoreApplication::applicationFilePath()));
        return 1;
    }
    std::printf("Zandor %s\n", qPrintable(version));
    return 0;
}

// The window's own icon, for title bars and task switchers; launchers take
// the larger sizes from the installed icon theme. The 128 and 256 pixel
// images cost a tenth of the start-up in PNG decoding and 320 KB of
// _NET_WM_ICON sent to the X server.
QIcon AppIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48, 64})
        icon.addFile(QStringLiteral(":/icon/%1.png").arg(size), QSize(size, size));
    return icon;
}

QStringList Arguments(int argc, char** argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}

// Runs work once, from the event loop, after the widget's first paint.
class TAfterFirstPaint : public QObject {
public:
    TAfterFirstPaint(QWidget& widget, std::function<void()> work) : Work(std::move(work))
    {
        widget.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, Work);
        }
        return false;
    }

private:
    std::function<void()> Work;
};

} // namespace

int main(int argc, char** argv)
{
    // The command line comes before the display check, so --help and
    // --version work without a display.
    const TCommandLine command = ParseCommandLine(Arguments(argc, argv));
    char fallbackName[] = "Zandor";
    char* program = argc > 0 && argv[0] ? argv[0] : fallbackName; // an exec may pass no argv[0]
    switch (command.Action) {
    case TCommandLine::TAction::Help: std::fputs(ZandorUsage, stdout); return 0;
    case TCommandLine::TAction::Version: return PrintVersion(program);
    case TCommandLine::TAction::Error: std::fprintf(stderr, "%s\n", qPrintable(command.Error)); return 2;
    case TCommandLine::TAction::Run: break;
    }
    // -platform and -display act as their variables, which is how the display
    // check and Qt see them.
    if (!command.Platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", command.Platform.toLocal8Bit());
    if (!command.Display.isEmpty())
        qputenv("DISPLAY", command.Display.toLocal8Bit());
    // Each tick sends the X server only the few pixels it changed; through
    // shared memory every such flush costs a round trip, which took the
    // program from about 3% to 4-5% of a core (scripts/measure.sh).
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    // Both windows are laid out in pixels and keep those sizes on a dense
    // screen; Qt would otherwise scale them by the display's Xft.dpi.
    if (!qEnvironmentVariableIsSet("QT_ENABLE_HIGHDPI_SCALING"))
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    // The environment is settled: the font configuration, which reads it,
    // loads from here on beside the display check and the application's start.
    TFontConfigPreload fontConfig;
    TDisplayHold checkedDisplay;
    const std::string noDisplay = MissingDisplayMessage(&checkedDisplay);
    if (!noDisplay.empty()) {
        fontConfig.Discard();
        std::fprintf(stderr, "%s\n", noDisplay.c_str());
        return 1;
    }
    // Qt sees no argument of ours: any option it would act on was refused above.
    int qtArgc = 1;
    char* qtArgv[] = {program, nullptr};
    TApplication application(qtArgc, qtArgv);
    QGuiApplication::setDesktopFileName(QStringLiteral(ZANDOR_APP_ID));
    QApplication::setWindowIcon(AppIcon());
    fontConfig.Join();
    // Released after the font thread has ended, so that no call of that
    // thread runs beside its close (a trace of the calls shows it whole).
    checkedDisplay.Release();
    // The first window made is the main one; the About box follows it, hidden,
    // once the first frame is on the screen (building it before was a fifth of
    // the instructions to that frame), or at the first Help, about if that
    // comes sooner. It ends before the application.
    RuzaVODavavi mainWindow;
    frmRIVazovu = &mainWindow;
    std::unique_ptr<TfrmAbout> aboutBox;
    SetAboutBoxMaker([&aboutBox] {
        aboutBox = std::make_unique<TfrmAbout>();
        return aboutBox.get();
    });
    TAfterFirstPaint makeAboutBox(mainWindow, [] { AboutBox(); });
    mainWindow.show();
    const int code = application.exec();
    SetAboutBoxMaker({});
    // End-to-end tests and measurements read these; nothing is written otherwise.
    // Qt took the user's locale for printf, whose decimal comma they would misread.
    if (std::getenv("ZANDOR_TEST_REPORT")) {
        std::fprintf(stderr, "ticks: %lld\nrunning seconds: %s\n", mainWindow.TickCount(),
                     QByteArray::number(mainWindow.TimerSeconds(), 'f', 3).constData());
        std::fprintf(stderr, "stimulus window: %d %d\n", mainWindow.rngInput->MinPosition(),
                     mainWindow.rngInput->MaxPosition());
        // Only a box that was opened has a listing to report.
        if (aboutBox && aboutBox->Opened())
            for (const QString& line : MemoLines(*aboutBox->moInfo))
                std::fprintf(stderr, "about: %s\n", qPrintable(line));
    }
    return code;
}
