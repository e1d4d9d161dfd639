/*
 * Exercises comment reading and writing through a replaceable comment store. The in-memory store
 * registers itself for its own lifetime, so every call made while it lives goes to it, and it
 * records each read path so a test can prove a lookup never happened. A second test uses the real
 * store and skips itself where the file system cannot keep the comment.
 */
#include "services/finder_comments.h"

#include "fs_fixture.h"
#include "platform/comment_store.h"

#include <gtest/gtest.h>

#include <QHash>

using brambole::test::ScratchFolder;

namespace {

// Keeps comments in memory, and refuses every write when told to, like a file system
// without user attributes.
class MemoryCommentStore : public platform::CommentStore {
public:
    // The store is swapped in by construction and out by destruction, so it must outlive every
    // call that should reach it.
    MemoryCommentStore() { platform::setCommentStore(this); }
    ~MemoryCommentStore() override { platform::setCommentStore(nullptr); }
    std::optional<QString> readComment(const QString& path) override
    {
        // The path is recorded before the lookup, so a read counts even when nothing is found.
        reads.append(path);
        auto it = comments.constFind(path);
        return it == comments.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }
    bool writeComment(const QString& path, const QString& comment, QString* errorText) override
    {
        if (refuse) {
            *errorText = QStringLiteral("refused");
            return false;
        }
        // An empty comment erases the entry, so a later read finds nothing and answers nullopt.
        if (comment.isEmpty())
            comments.remove(path);
        else
            comments.insert(path, comment);
        return true;
    }
    QHash<QString, QString> comments;
    QStringList reads;
    bool refuse = false;
};

}  // namespace

TEST(FinderComments, ChangesAreStoredAtOnceAndReportedTruly)
{
    MemoryCommentStore store;
    const QString path = QStringLiteral("/data/photos/beach.jpg");
    // With no comment stored, the URL form answers nullopt while the path form answers an empty
    // string.
    EXPECT_EQ(finderComment(QUrl::fromLocalFile(path)), std::nullopt);
    EXPECT_EQ(globalGetFinderComment(path), QString());

    // Quotes and backslashes are data, not syntax.
    const QString comment = QStringLiteral("say \"hi\" \\ end");
    ASSERT_TRUE(executeUpdateCommentScript(path, comment));
    EXPECT_EQ(globalGetFinderComment(path), comment);
    EXPECT_EQ(finderComment(QUrl::fromLocalFile(path)), comment);
    // Two changes in a row: the second one wins.
    ASSERT_TRUE(executeUpdateCommentScript(path, QStringLiteral("second")));
    EXPECT_EQ(globalGetFinderComment(path), "second");
    ASSERT_TRUE(executeUpdateCommentScript(path, QString()));
    // Writing an empty comment removes it, so the URL form is back to nullopt.
    EXPECT_EQ(finderComment(QUrl::fromLocalFile(path)), std::nullopt);

    store.refuse = true;
    EXPECT_FALSE(executeUpdateCommentScript(path, QStringLiteral("lost")));
    EXPECT_FALSE(setFinderComment(QUrl::fromLocalFile(path), QStringLiteral("lost")));
    store.refuse = false;

    // The "./" in the URL is cleaned away, so the comment is stored under the same key the plain
    // path reads.
    ASSERT_TRUE(setFinderComment(QUrl::fromLocalFile(QStringLiteral("/data/photos/./beach.jpg")), QStringLiteral("set")));
    EXPECT_EQ(globalGetFinderComment(path), "set");
    // A nullopt comment is refused rather than treated as erasing.
    EXPECT_FALSE(setFinderComment(QUrl::fromLocalFile(path), std::nullopt));

    // A web URL is never looked up.
    store.reads.clear();
    EXPECT_EQ(finderComment(QUrl(QStringLiteral("https://example.org/beach.jpg"))), std::nullopt);
    EXPECT_FALSE(setFinderComment(QUrl(QStringLiteral("https://example.org/beach.jpg")), QStringLiteral("x")));
    EXPECT_TRUE(store.reads.isEmpty());
}

TEST(FinderComments, RealStoreRoundTrip)
{
    ScratchFolder dir;
    dir.file("note.txt");
    // A failed first write means the file system keeps no comment, so the rest of the test would
    // prove nothing.
    if (!executeUpdateCommentScript(dir.at("note.txt"), QStringLiteral("remember")))
        GTEST_SKIP() << "this file system keeps no user extended attributes";
    EXPECT_EQ(globalGetFinderComment(dir.at("note.txt")), "remember");
    // Writing to a file that does not exist fails, and reading one gives an empty string.
    EXPECT_FALSE(executeUpdateCommentScript(dir.at("missing.txt"), QStringLiteral("x")));
    EXPECT_EQ(globalGetFinderComment(dir.at("missing.txt")), QString());
}
