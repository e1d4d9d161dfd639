// What a copy of an archive belongs to: every file of the archive, each volume of a numbered set
// included, and no further volume.

#include "operations/archive_identity.h"
#include "ops_fixtures.h"

#include <QDateTime>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Rewrites the file in place with content of the same size.
bool rewriteInPlace(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.write(content) == content.size();
}

}  // namespace

TEST(ArchiveChanged, EveryVolumeOfANumberedSetBelongsToTheArchive)
{
    struct Case {
        const char* name;
        std::function<bool(const QString& dir)> change;
    };
    const Case cases[] = {
        {"nothing changed", [](const QString&) { return true; }},
        {"the first volume rewritten in place", [](const QString& dir) { return rewriteInPlace(dir + "/x.7z.001", "VOL"); }},
        {"a later volume rewritten in place", [](const QString& dir) { return rewriteInPlace(dir + "/x.7z.002", "VOL"); }},
        {"a later volume removed", [](const QString& dir) { return QFile::remove(dir + "/x.7z.002"); }},
        {"a further volume appeared", [](const QString& dir) { return !opstest::writeFile(dir + "/x.7z.003", "3").isEmpty(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString dir = opstest::scratchDir("identity");
        // Stamped long ago: a rewrite now is told by its time, however soon it follows.
        for (const char* name : {"/x.7z.001", "/x.7z.002"}) {
            QFile volume(opstest::writeFile(dir + name, "vol"));
            ASSERT_TRUE(volume.open(QIODevice::ReadWrite));
            ASSERT_TRUE(volume.setFileTime(QDateTime::fromSecsSinceEpoch(1000000000), QFileDevice::FileModificationTime));
        }
        // Each volume stands for the whole set.
        const ArchiveIdentity first = ArchiveIdentity::of(dir + "/x.7z.001");
        const ArchiveIdentity second = ArchiveIdentity::of(dir + "/x.7z.002");
        EXPECT_EQ(first.path(), dir + "/x.7z.001");
        EXPECT_EQ(second.path(), dir + "/x.7z.001");
        ASSERT_TRUE(c.change(dir));
        const bool unchanged = std::string(c.name) == "nothing changed";
        EXPECT_EQ(first.isCurrent(), unchanged);
        EXPECT_EQ(second.isCurrent(), unchanged);
    }

    // A numbered file outside a set is an archive of its own; nothing is no archive at all.
    const QString dir = opstest::scratchDir("identity");
    opstest::writeFile(dir + "/y.0002", "alone");
    const ArchiveIdentity alone = ArchiveIdentity::of(dir + "/y.0002");
    EXPECT_EQ(alone.path(), dir + "/y.0002");
    EXPECT_TRUE(alone.isCurrent());
    EXPECT_TRUE(ArchiveIdentity::of(dir + "/missing.zip").isEmpty());
    EXPECT_FALSE(ArchiveIdentity::of(dir + "/missing.zip").isCurrent());
}
