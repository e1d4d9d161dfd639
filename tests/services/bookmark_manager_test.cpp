#include "services/bookmark_manager.h"

#include "fs_fixture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <filesystem>
#include <sys/stat.h>

using brambole::test::ScratchFolder;

namespace {

QUrl urlOf(const QString& path)
{
    return QUrl::fromLocalFile(path);
}

QJsonArray storedList(const QString& storePath)
{
    QFile f(storePath);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(f.readAll()).array();
}

}  // namespace

TEST(BookmarkManager, StoresFoldersOnlyAndWritesPathDeviceInode)
{
    ScratchFolder dir;
    dir.folder("granted");
    dir.file("a-file.txt");
    BookmarkManager store(dir.at("data/private.dict"));

    store.storeBookmark({});
    EXPECT_FALSE(store.isBookmarksExist());

    store.storeBookmark({urlOf(dir.at("a-file.txt")), urlOf(dir.at("granted") + "/"), urlOf(dir.at("missing"))});
    ASSERT_EQ(store.bookmarks().size(), 1);
    EXPECT_TRUE(store.isBookmarksExist());

    const QJsonArray list = storedList(store.storePath());
    ASSERT_EQ(list.size(), 1);
    struct stat st;
    ASSERT_EQ(::stat(dir.path("granted").c_str(), &st), 0);
    const QJsonObject entry = list.first().toObject();
    EXPECT_EQ(entry.value("path").toString(), dir.at("granted"));
    EXPECT_EQ(entry.value("device").toString(), QString::number(st.st_dev));
    EXPECT_EQ(entry.value("inode").toString(), QString::number(st.st_ino));

    // The list of granted folders is the user's own business.
    struct stat fileStat;
    ASSERT_EQ(::stat(store.storePath().toLocal8Bit().constData(), &fileStat), 0);
    EXPECT_EQ(fileStat.st_mode & 0777, 0600u);
}

TEST(BookmarkManager, OneGrantPerFolderAndNoWriteWithoutAChange)
{
    ScratchFolder dir;
    dir.folder("granted");
    dir.folder("other");
    BookmarkManager store(dir.at("private.dict"));
    store.storeBookmark({urlOf(dir.at("granted"))});

    // With the file gone, a call that changes nothing must not write it again.
    store.recreateBookmarks();
    EXPECT_FALSE(store.isBookmarksExist());
    EXPECT_EQ(store.bookmarks().size(), 1);  // memory keeps the grants
    store.storeBookmark({urlOf(dir.at("granted") + "/"), urlOf(dir.at("other/../granted"))});
    store.removeBookmark(urlOf(dir.at("other")));
    EXPECT_FALSE(store.isBookmarksExist());
    EXPECT_EQ(store.bookmarks().size(), 1);

    EXPECT_TRUE(store.isBookmarkExist(urlOf(dir.at("granted/"))));
    EXPECT_FALSE(store.isBookmarkExist(urlOf(dir.at("Granted"))));
    EXPECT_FALSE(store.isBookmarkExist(urlOf(dir.at("other"))));

    store.removeBookmark(urlOf(dir.at("granted") + "/"));
    EXPECT_TRUE(store.bookmarks().isEmpty());
    EXPECT_TRUE(store.isBookmarksExist());
    EXPECT_TRUE(storedList(store.storePath()).isEmpty());
}

TEST(BookmarkManager, LoadRoundTripAndRejectedFiles)
{
    ScratchFolder dir;
    dir.folder("one");
    dir.folder("two");
    const QString storePath = dir.at("private.dict");
    {
        BookmarkManager writer(storePath);
        EXPECT_FALSE(writer.loadBookmarks());
        writer.storeBookmark({urlOf(dir.at("one")), urlOf(dir.at("two"))});
    }
    BookmarkManager reader(storePath);
    ASSERT_TRUE(reader.loadBookmarks());
    ASSERT_EQ(reader.bookmarks().size(), 2);
    EXPECT_EQ(reader.bookmarks()[0].grant.path, dir.at("one"));
    EXPECT_EQ(reader.bookmarks()[1].grant.path, dir.at("two"));
    EXPECT_FALSE(BookmarkManager::isStale(reader.bookmarks()[0].grant));

    const char* rejected[] = {"not json at all", "{\"path\": \"/x\"}", "[1, 2]", "[{\"device\": \"1\"}]"};
    for (const char* content : rejected) {
        SCOPED_TRACE(content);
        dir.file("private.dict", content);
        EXPECT_FALSE(reader.loadBookmarks());
        EXPECT_EQ(reader.bookmarks().size(), 2);  // unchanged
    }

    // A grant whose data cannot be read stays listed next to the good one.
    dir.file("private.dict", "[{\"path\": \"" + dir.path("one") + "\", \"device\": \"x\"},"
                             " {\"path\": \"" + dir.path("two") + "\", \"device\": \"1\", \"inode\": \"2\"}]");
    BookmarkManager damaged(storePath);
    EXPECT_TRUE(damaged.loadBookmarks());
    EXPECT_EQ(damaged.bookmarks().size(), 2);
    // ...and in the file, as it was, when the store is written again.
    damaged.removeBookmark(urlOf(dir.at("two")));
    const QJsonArray kept = storedList(storePath);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept.first().toObject(), (QJsonObject{{"path", dir.at("one")}, {"device", "x"}}));
}

TEST(BookmarkManager, StaleMeansGoneOrAnotherFolder)
{
    ScratchFolder dir;
    dir.folder("granted");
    BookmarkManager store(dir.at("private.dict"));
    store.storeBookmark({urlOf(dir.at("granted"))});
    const FolderGrant grant = store.bookmarks().first().grant;
    EXPECT_FALSE(BookmarkManager::isStale(grant));

    std::filesystem::rename(dir.path("granted"), dir.path("moved"));
    EXPECT_TRUE(BookmarkManager::isStale(grant));
    dir.folder("granted");  // another folder under the old path (the old one still exists)
    EXPECT_TRUE(BookmarkManager::isStale(grant));

    // Stale grants stay listed and stored until the user removes them.
    BookmarkManager reloaded(store.storePath());
    EXPECT_TRUE(reloaded.loadBookmarks());
    EXPECT_EQ(reloaded.bookmarks().size(), 1);
}

// Without an application data folder there is no store file: grants are kept for the run, and nothing
// is read, written or deleted.
TEST(BookmarkManager, WithoutAStoreFileGrantsLiveInMemoryOnly)
{
    ScratchFolder dir;
    dir.folder("granted");
    BookmarkManager store{QString()};
    EXPECT_FALSE(store.loadBookmarks());
    EXPECT_FALSE(store.isBookmarksExist());
    // A URL of another scheme is no local folder, even where its path names one.
    store.storeBookmark({QUrl(QStringLiteral("sftp://host") + dir.at("granted")), QUrl(), urlOf(dir.at("granted"))});
    ASSERT_EQ(store.bookmarks().size(), 1);
    EXPECT_EQ(store.bookmarks().first().url, urlOf(dir.at("granted")));
    EXPECT_TRUE(store.isBookmarkExist(urlOf(dir.at("granted"))));
    store.recreateBookmarks();
    store.removeBookmark(urlOf(dir.at("granted")));
    EXPECT_TRUE(store.bookmarks().isEmpty());
    EXPECT_FALSE(store.isBookmarksExist());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path("")), {}), 1);  // only "granted"
}
