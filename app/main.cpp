#include <cstdio>
#include <cstdlib>

#include <QPlainTextEdit>

#include "app/DisplayCheck.h"
#include "controls/MkRangeSlider.h"
#include "platform/Application.h"
#include "ui/about/uAbout.h"
#include "ui/main/uZandor.h"

int main(int argc, char** argv)
{
    const std::string noDisplay = MissingDisplayMessage(argc, argv);
    if (!noDisplay.empty()) {
        std::fprintf(stderr, "%s\n", noDisplay.c_str());
        return 1;
    }
    // Each tick sends the X server only the few pixels it changed; through
    // shared memory every such flush costs a round trip, which took the
    // program from about 3% to 4-5% of a core (scripts/measure.sh).
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    // Both windows are laid out in pixels and keep those sizes on a dense
    // screen; Qt would otherwise scale them by the display's Xft.dpi.
    if (!qEnvironmentVariableIsSet("QT_ENABLE_HIGHDPI_SCALING"))
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    TApplication application(argc, argv);
    // The first window made is the main one; the other windows follow it.
    RuzaVODavavi mainWindow;
    frmRIVazovu = &mainWindow;
    TfrmAbout aboutBox;
    frmAbout = &aboutBox;
    mainWindow.show();
    const int code = application.exec();
    // End-to-end tests and measurements read these; nothing is written otherwise.
    if (std::getenv("ZANDOR_TEST_REPORT")) {
        std::fprintf(stderr, "ticks: %lld\nrunning seconds: %.3f\n", mainWindow.TickCount(), mainWindow.TimerSeconds());
        std::fprintf(stderr, "stimulus window: %d %d\n", mainWindow.rngInput->MinPosition(), mainWindow.rngInput->MaxPosition());
        for (const QString& line : MemoLines(*aboutBox.moInfo))
            std::fprintf(stderr, "about: %s\n", qPrintable(line));
    }
    return code;
}
