#include "test_env.h"

#include <QApplication>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    brambole::test::setUpPrivateEnvironment();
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
