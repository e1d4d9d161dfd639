/*
 * Checks that sourcesNotFullyReadable picks out, in the order given, the sources that cannot be
 * archived whole. The scratch tree holds a plain file, a folder with one file denied by a fake
 * access query, a folder with a dangling link, a folder with a FIFO, and a path that does not
 * exist. Only the denied-file folder, the FIFO folder and the missing path are expected.
 */
#include "operations/source_check.h"
#include "ops_fixtures.h"
#include "platform/access_query.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Denies reading one path; everything else as the kernel says.
class DenyOne : public platform::AccessQuery {
public:
    explicit DenyOne(QString denied) : m_denied(std::move(denied)) {}
    bool allows(const QString& path, int rights) override
    {
        // Only read requests on the denied path are refused; any other rights asked for on it fall
        // through.
        if (path == m_denied && (rights & MayRead))
            return false;
        // Every other path is answered by existence alone, whatever rights are asked for.
        return QFile::exists(path);
    }

private:
    QString m_denied;
};

}  // namespace

TEST(SourceCheck, SourcesThatCannotGoInCompletely)
{
    const QString dir = opstest::scratchDir("sources");
    opstest::writeFile(dir + "/plain.txt");
    opstest::writeFile(dir + "/tree/a/b/deep.txt");
    opstest::writeFile(dir + "/tree/a/locked.txt");
    opstest::writeFile(dir + "/fine/x.txt");
    QFile::link(dir + "/nowhere", dir + "/fine/dangling");  // links are stored as links
    ASSERT_TRUE(QDir().mkpath(dir + "/withfifo"));
    ASSERT_EQ(::mkfifo((dir + "/withfifo/pipe").toUtf8().constData(), 0600), 0);  // cannot be archived

    DenyOne deny(dir + "/tree/a/locked.txt");
    // The fake query is installed only around the call and removed right after, so later tests see
    // the default.
    platform::setAccessQuery(&deny);
    const QStringList incomplete = sourcesNotFullyReadable(
        {dir + "/plain.txt", dir + "/tree", dir + "/fine", dir + "/withfifo", dir + "/missing"});
    platform::setAccessQuery(nullptr);
    EXPECT_EQ(incomplete, (QStringList{dir + "/tree", dir + "/withfifo", dir + "/missing"}));
}
