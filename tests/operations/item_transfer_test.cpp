/*
 * Tests globalMoveFileItem on a table of cases in one scratch folder, checking its return value,
 * the error number it reports and where the source's content ends up afterwards. The cases run in
 * order and share files: "destination taken" must fail and leave a.txt in place, because "file
 * moved" then moves that same a.txt to b.txt.
 */
#include "operations/item_transfer.h"

#include "ops_fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cerrno>

namespace {

// A file that cannot be opened reads as "<missing>", so a wrong path fails the comparison with the
// expected text and does not compare equal to empty content.
QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
}

// The ASSERT_TRUE only returns from this helper, so a file that fails to open stops the write,
// while the test goes on and fails later on the content checks.
void write(const QString& path, const char* text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

}  // namespace

TEST(ItemTransfer, MoveFileItem)
{
    const QString dir = opstest::scratchDir("move-item");
    write(dir + "/a.txt", "mine");
    write(dir + "/taken.txt", "theirs");
    ASSERT_TRUE(QDir(dir).mkpath("folder/inner"));
    struct Case {
        const char* name;
        QString from, to;
        bool ok;
        int error;
        QString movedTo;  // where the source's content must be afterwards (empty: nothing moves)
    };
    const Case cases[] = {
        {"empty source", QString(), dir + "/x.txt", false, EINVAL, {}},
        {"missing source", dir + "/gone.txt", dir + "/y.txt", true, 0, {}},
        {"destination taken", dir + "/a.txt", dir + "/taken.txt", false, EEXIST, {}},
        {"file moved", dir + "/a.txt", dir + "/b.txt", true, 0, dir + "/b.txt"},
        {"folder moved", dir + "/folder", dir + "/moved", true, 0, dir + "/moved/inner"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The error starts at -1 so that an expected 0 also proves the function wrote it.
        int error = -1;
        EXPECT_EQ(globalMoveFileItem(c.from, c.to, &error), c.ok);
        EXPECT_EQ(error, c.error);
        // Three outcomes: a moved source is gone and found at movedTo; a failed move of a real
        // source leaves it where it was; the remaining cases, an empty or missing source, must not
        // create the destination.
        if (!c.movedTo.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(c.from));
            EXPECT_TRUE(QFileInfo::exists(c.movedTo));
        } else if (!c.from.isEmpty() && !c.ok) {
            EXPECT_TRUE(QFileInfo::exists(c.from));
        } else {
            EXPECT_FALSE(QFileInfo::exists(c.to));  // nothing was made for a missing source
        }
    }
    // The failed move onto taken.txt left its content as it was, and b.txt holds what a.txt held
    // before the move.
    EXPECT_EQ(readAll(dir + "/taken.txt"), QStringLiteral("theirs"));
    EXPECT_EQ(readAll(dir + "/b.txt"), QStringLiteral("mine"));
}
