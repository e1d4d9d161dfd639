/*
 * Runs the Qt tests in a private environment whose root is removed at exit.
 */
#include "support/qt_test_run.h"

int main(int argc, char** argv)
{
    brambole::test::setUpPrivateEnvironment();
    return brambole::test::runQtTests(argc, argv);
}
