// The About box of a running program that carries this build's resource:
// prints "ready", waits for a line on stdin (meanwhile the test deletes,
// replaces or moves this very file), then opens the box and prints its
// listing, lines joined by '|'.
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "ui/about/uAbout.h"

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    TfrmAbout about;
    std::printf("ready\n");
    std::fflush(stdout);
    char line[16];
    if (!std::fgets(line, sizeof line, stdin))
        return 1;
    about.ShowVersion();
    std::printf("%s\n", qPrintable(MemoLines(*about.moInfo).join(QLatin1Char('|'))));
    return 0;
}
