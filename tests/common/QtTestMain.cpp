/*
 * Runs a test program's cases under a full QApplication, widgets included.
 */
#include <QApplication>

#include "tests/common/QtTestMain.h"

int main(int argc, char** argv) { return RunQtTests<QApplication>(argc, argv); }
