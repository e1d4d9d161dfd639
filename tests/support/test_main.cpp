/*
 * Runs every Google Test case in a private environment; a root left behind makes the exit status
 * 1.
 */
#include "test_env.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    brambole::test::setUpPrivateEnvironment();
    testing::InitGoogleMock(&argc, argv);
    return brambole::test::endPrivateEnvironment(RUN_ALL_TESTS());
}
