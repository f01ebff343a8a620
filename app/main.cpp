#include <cstdio>

#include "app/DisplayCheck.h"
#include "platform/Application.h"
#include "ui/about/uAbout.h"
#include "ui/main/uZandor.h"

int main(int argc, char** argv)
{
    const std::string noDisplay = MissingDisplayMessage();
    if (!noDisplay.empty()) {
        std::fprintf(stderr, "%s\n", noDisplay.c_str());
        return 1;
    }
    TApplication application(argc, argv);
    // The first window made is the main one; the About box follows, hidden.
    RuzaVODavavi mainWindow;
    frmRIVazovu = &mainWindow;
    TfrmAbout aboutBox;
    frmAbout = &aboutBox;
    mainWindow.show();
    return application.exec();
}
