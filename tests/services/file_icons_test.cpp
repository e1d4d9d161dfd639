/*
 * Checks that icon lookup by path, by bare or dotted extension, by MIME type, or by unknown or
 * empty text always returns a non-null icon, and that a folder's icon name differs from a text
 * file's.
 */
#include "services/file_icons.h"

#include "fs_fixture.h"

#include <gtest/gtest.h>

using brambole::test::ScratchFolder;

TEST(FileIcons, EveryPathAndTypeGetsAnIcon)
{
    ScratchFolder dir;
    dir.file("a.txt", "hello");
    dir.folder("sub");
    for (const QString& path : {dir.at("a.txt"), dir.at("sub"), dir.at("missing.zip"), QString()}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(globalGetFileIcon(path).isNull());
    }
    for (const char* type : {"zip", ".pdf", "application/zip", "no-such-type-at-all", ""}) {
        SCOPED_TRACE(type);
        EXPECT_FALSE(globalGetIconForFileType(QString::fromUtf8(type)).isNull());
    }
    // A folder and a text file do not look alike.
    EXPECT_NE(globalGetFileIcon(dir.at("sub")).name(), globalGetFileIcon(dir.at("a.txt")).name());
}
