// The tests that need a real X server and window manager: focus moves between windows as on a desktop,
// which the offscreen platform of the other tests never does.

#include "support/qt_test_run.h"

#include <cstdlib>

int main(int argc, char** argv)
{
    brambole::test::setUpPrivateEnvironment();
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    return brambole::test::runQtTests(argc, argv);
}
