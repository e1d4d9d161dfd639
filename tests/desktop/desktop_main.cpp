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
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QString());
    QApplication::setApplicationName(QStringLiteral("Brambole"));
    return RUN_ALL_TESTS();
}
