/*
 * Checks that FilePasswordManager pairs passwords with archive paths after cleaning them, so
 * "/d/./a.7z" and "/d/x/../b.7z" reach the pairs stored for "/d/a.7z" and "/d/b.7z". It also
 * checks that g_sPasswordManager hands back the same object on each call.
 */
#include "operations/file_password_manager.h"

#include <gtest/gtest.h>

TEST(FilePasswordManager, PairsByPath)
{
    FilePasswordManager manager;
    // The final case shows an empty path never returns this password.
    manager.addFilePasswordInfo("", "ignored");
    manager.addFilePasswordInfo("/d/a.7z", "one");
    manager.addFilePasswordInfo("/d/b.7z", "two");
    manager.addFilePasswordInfo("/d/./a.7z", "three");  // the same archive: its pair takes the new password
    manager.addFilePasswordInfo("/d/c.7z", "");

    struct Case {
        const char* path;
        const char* password;
    };
    const Case cases[] = {
        {"/d/a.7z", "three"},
        {"/d/b.7z", "two"},
        {"/d/x/../b.7z", "two"},
        {"/d/A.7z", ""},  // another file on Linux
        {"/d/c.7z", ""},
        {"/d/none.7z", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(manager.getFilePasswordInfo(c.path), QString(c.password));
    }
}

TEST(FilePasswordManager, OneListForTheRun)
{
    FilePasswordManager& first = g_sPasswordManager();
    EXPECT_EQ(&first, &g_sPasswordManager());
    first.addFilePasswordInfo("/run/x.zip", "secret");
    // The password set through the first reference is read through a new call, so this passes only
    // if both calls share one instance.
    EXPECT_EQ(g_sPasswordManager().getFilePasswordInfo("/run/x.zip"), "secret");
}
