#include "services/run_leftovers.h"

#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArrayList ownNoteLines()
{
    QFile note(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/staging-notes/")
               + QString::number(::getpid()));
    if (!note.open(QIODevice::ReadOnly))
        return {};
    QByteArrayList lines = note.readAll().split('\n');
    lines.removeAll(QByteArray());
    return lines;
}

}  // namespace

// The note names the folder before it exists, so a run killed at any moment leaves nothing unnoted;
// a folder that could not be made leaves no line behind that might later name someone else's folder.
TEST(RunLeftovers, AStagingFolderIsNotedAndAFailedOneIsNot)
{
    const QString parent = QString::fromStdString(brambole::test::makeScratchDir("staging"));
    const QString made = run_leftovers::makeStagingFolder(parent);
    ASSERT_FALSE(made.isEmpty());
    EXPECT_EQ(QFileInfo(made).path(), parent);
    EXPECT_TRUE(QFileInfo(made).fileName().contains(QRegularExpression(QStringLiteral("^\\.brambole-extract-[A-Za-z0-9]{6}$"))));
    struct stat info {};
    ASSERT_EQ(::lstat(QFile::encodeName(made).constData(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    const QByteArrayList before = ownNoteLines();
    ASSERT_FALSE(before.isEmpty());
    EXPECT_EQ(QFile::decodeName(QByteArray::fromPercentEncoding(before.last())), made);

    errno = 0;
    EXPECT_TRUE(run_leftovers::makeStagingFolder(parent + QStringLiteral("/gone")).isEmpty());
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(ownNoteLines(), before);

    // The staging folder of a new archive is noted the same way, under its own name.
    const QString archiveStaging = run_leftovers::makeStagingFolder(parent, run_leftovers::StagingKind::compress);
    ASSERT_FALSE(archiveStaging.isEmpty());
    EXPECT_TRUE(QFileInfo(archiveStaging).fileName().contains(
        QRegularExpression(QStringLiteral("^\\.brambole-compress-[A-Za-z0-9]{6}$"))));
    EXPECT_EQ(QFile::decodeName(QByteArray::fromPercentEncoding(ownNoteLines().last())), archiveStaging);

    run_leftovers::forgetOwnNotes();
    EXPECT_TRUE(ownNoteLines().isEmpty());
}
