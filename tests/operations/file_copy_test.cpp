/*
 * Checks that globalCopyFileItem copies a file only when the source exists and nothing is at the
 * target path yet. Each case gets its own temporary folder, writes only the files that case needs,
 * then checks the returned flag, what the target holds afterwards and that the source is
 * unchanged.
 */
#include "operations/item_transfer.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void write(const QString& path, const QByteArray& content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

QByteArray read(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as "<missing>", so a target that was never created
    // matches the first case's expected content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

}  // namespace

TEST(FileCopy, CopiesOnlyToAFreePath)
{
    struct Case {
        const char* what;
        bool sourceThere;
        bool targetThere;
        bool copied;
        QByteArray targetAfter;
    };
    const Case cases[] = {
        {"missing source", false, false, false, "<missing>"},
        {"free target", true, false, true, "source"},
        {"existing target is kept", true, true, false, "kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // QTemporaryDir fills in the XXXXXX, so each case starts in an empty folder.
        QTemporaryDir dir{QString::fromStdString(brambole::test::privateRoot() + "/file-copy-XXXXXX")};
        ASSERT_TRUE(dir.isValid());
        const QString source = dir.filePath(QStringLiteral("source.txt"));
        const QString target = dir.filePath(QStringLiteral("target.txt"));
        if (c.sourceThere)
            write(source, "source");
        if (c.targetThere)
            write(target, "kept");

        EXPECT_EQ(globalCopyFileItem(source, target), c.copied);
        EXPECT_EQ(read(target), c.targetAfter);
        if (c.sourceThere) {
            EXPECT_EQ(read(source), "source");
        }
    }
}
