/*
 * Tests the comment store, which keeps a file's comment in a user extended attribute. One test
 * writes a comment, reads it back, checks the raw attribute and removes it. The other checks that
 * missing or empty paths read nothing and refuse writes.
 */
#include "platform/comment_store.h"

#include "support/test_env.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <sys/xattr.h>

namespace {

using namespace platform;

// Probes by setting and then removing a throwaway attribute. A failure other than not-supported
// still counts as supported, so only file systems without user attributes lead to the skip.
bool userXattrsSupported(const std::string& file)
{
    if (::setxattr(file.c_str(), "user.brambole.test", "1", 1, 0) != 0)
        return errno != ENOTSUP && errno != EOPNOTSUPP;
    ::removexattr(file.c_str(), "user.brambole.test");
    return true;
}

}  // namespace

TEST(CommentStore, RoundTripInTheUserAttribute)
{
    const std::string dir = brambole::test::makeScratchDir("comments");
    const std::string file = dir + "/note.txt";
    // The temporary stream is closed at the end of the statement, so the file exists with its
    // content before the probe.
    std::ofstream(file) << "x";
    if (!userXattrsSupported(file))
        GTEST_SKIP() << "this file system keeps no user extended attributes";

    platform::CommentStore& store = platform::commentStore();
    const QString path = QString::fromStdString(file);
    // A fresh file has no comment: the result is nullopt, not an empty string.
    EXPECT_EQ(store.readComment(path), std::nullopt);

    // Non-ASCII characters, a double quote and a backslash check that the text comes back
    // unchanged.
    const QString comment = QStringLiteral("Holiday photos \u2014 \u5199\u771f \"quoted\" \\ back");
    QString error;
    ASSERT_TRUE(store.writeComment(path, comment, &error)) << error.toStdString();
    EXPECT_EQ(store.readComment(path), comment);

    // Other desktop tools read the same attribute, as UTF-8.
    char raw[256] = {};
    // n is the byte count of the value, and it is used as the length for the UTF-8 decode.
    const ssize_t n = ::getxattr(file.c_str(), "user.xdg.comment", raw, sizeof raw);
    ASSERT_GT(n, 0);
    EXPECT_EQ(QString::fromUtf8(raw, n), comment);

    // An empty comment removes it, also when there is none.
    EXPECT_TRUE(store.writeComment(path, QString(), &error));
    EXPECT_EQ(store.readComment(path), std::nullopt);
    // A second removal, with no attribute left, still reports success.
    EXPECT_TRUE(store.writeComment(path, QString(), &error));
}

TEST(CommentStore, MissingItemsReadNothingAndRefuseWrites)
{
    const QString missing = QString::fromStdString(brambole::test::makeScratchDir("comments") + "/missing");
    platform::CommentStore& store = platform::commentStore();
    EXPECT_EQ(store.readComment(missing), std::nullopt);
    // An empty path reads nothing too.
    EXPECT_EQ(store.readComment(QString()), std::nullopt);
    QString error;
    EXPECT_FALSE(store.writeComment(missing, QStringLiteral("x"), &error));
    // A refused write fills in the error text.
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(store.writeComment(QString(), QStringLiteral("x"), &error));
}
