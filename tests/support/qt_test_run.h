#pragma once

// What a test program with widgets does once its private environment is set up: the tests run inside one
// QApplication, and the private root goes once the application is gone, with what it wrote at its end.

#include "support/test_env.h"

#include <QApplication>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace brambole::test {

inline int runQtTests(int argc, char** argv)
{
    testing::InitGoogleMock(&argc, argv);
    int status;
    {
        QApplication app(argc, argv);
        QApplication::setOrganizationName(QString());
        QApplication::setApplicationName(QStringLiteral("Brambole"));
        status = RUN_ALL_TESTS();
    }
    return endPrivateEnvironment(status);
}

}  // namespace brambole::test
