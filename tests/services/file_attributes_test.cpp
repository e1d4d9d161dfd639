/*
 * Tests the attribute lookups on real items in a scratch folder. globalGetFileAttribute reports
 * the kind, size, mode, owner and modification time of the path itself, even when that path is a
 * symbolic link. globalGetFileAddDateTime gives a date as row text. Both give an empty result for
 * a missing or an empty path.
 */
#include "services/file_attributes.h"

#include "support/test_env.h"

#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(FileAttributes, ReadsTheItemItselfAndFailsSoftly)
{
    const QString dir = QString::fromStdString(brambole::test::makeScratchDir("attrs"));
    const QString file = dir + QStringLiteral("/f.bin");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(1234, 'x'));
    }
    // The mode is expected back with its 04000 bit, so the attribute keeps more than the
    // permission bits.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 04640), 0);
    const QString link = dir + QStringLiteral("/link");
    ASSERT_EQ(::symlink("f.bin", QFile::encodeName(link).constData()), 0);

    const auto a = globalGetFileAttribute(file);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->kind, FileAttributes::Kind::regular);
    EXPECT_EQ(a->size, 1234);
    EXPECT_EQ(a->mode, 04640u);
    EXPECT_EQ(a->ownerId, ::getuid());
    EXPECT_LE(qAbs(a->modificationDate.secsTo(QDateTime::currentDateTime())), 60);

    // The link is read without following it, so its size is the five bytes of the text f.bin.
    const auto l = globalGetFileAttribute(link);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->kind, FileAttributes::Kind::symbolicLink);
    EXPECT_EQ(l->size, 5);  // the link's own text, not its target

    const auto d = globalGetFileAttribute(dir);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->kind, FileAttributes::Kind::directory);

    // Failure is soft: a missing path or an empty one gives an empty optional instead of an error.
    EXPECT_FALSE(globalGetFileAttribute(dir + QStringLiteral("/missing")));
    EXPECT_FALSE(globalGetFileAttribute(QString()));
}

TEST(FileAttributes, DateAddedAsRowText)
{
    const QString dir = QString::fromStdString(brambole::test::makeScratchDir("added"));
    const QString file = dir + QStringLiteral("/new.txt");
    QFile(file).open(QIODevice::WriteOnly);
    // The date comes as text in the format parsed here, so an answer in any other form would make
    // the parsed date invalid.
    const QDateTime text = QDateTime::fromString(globalGetFileAddDateTime(file), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    ASSERT_TRUE(text.isValid());
    EXPECT_LE(qAbs(text.secsTo(QDateTime::currentDateTime())), 60);
    // A missing file and an empty path both give an empty string.
    EXPECT_TRUE(globalGetFileAddDateTime(dir + QStringLiteral("/missing")).isEmpty());
    EXPECT_TRUE(globalGetFileAddDateTime(QString()).isEmpty());
}

}  // namespace
