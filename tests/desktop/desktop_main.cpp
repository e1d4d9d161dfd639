// The tests that need a real X server and window manager: focus moves between windows as on a desktop,
// which the offscreen platform of the other tests never does.

#include "support/test_env.h"

#include <QApplication>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    brambole::test::setUpPrivateEnvironment();
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    testing::InitGoogleMock(&argc, argv);
    int status;
    {
        QApplication app(argc, argv);
        QApplication::setOrganizationName(QString());
        QApplication::setApplicationName(QStringLiteral("Brambole"));
        status = RUN_ALL_TESTS();
    }
    // The application is gone, and with it what it writes at its end.
    return brambole::test::endPrivateEnvironment(status);
}
