#pragma once

// The folders the user granted, kept across runs. A grant records the folder's path with its
// device and inode; it is "stale" when the folder is gone or another folder now has the path.
// A grant records the user's choice only: it cannot give rights that the folder's permissions
// deny (the grant flow re-checks and tells the user).
//
// The store is the JSON file "private.dict" in the application data folder:
//   [ { "path": "/home/me/Archives", "device": "2049", "inode": "131074" }, ... ]
// (device and inode as decimal texts, so that 64-bit values stay exact). It is rewritten whole,
// atomically, after every stored or removed grant.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// What a grant holds about its folder.
struct FolderGrant {
    QString path;
    quint64 device = 0;
    quint64 inode = 0;
};

struct Bookmark {
    QUrl url;  // the folder as it was stored
    FolderGrant grant;
    // An entry of the store whose data could not be read (its grant's path is then empty): it is
    // written back as it was found, never as a grant of another folder.
    QJsonObject unreadEntry;
};

class BookmarkManager {
public:
    // The one store of the run. Main thread only.
    static BookmarkManager& share();

    // A store kept in the file at storePath (tests); share() uses the application data folder. An empty
    // path is a store without a file: grants live in memory only, and nothing is read or written.
    explicit BookmarkManager(QString storePath);

    // Reads the store file and restores every grant; true when the file held a grant list.
    // A file that is missing, unreadable or of another shape gives false and changes nothing.
    bool loadBookmarks();

    // Whether the store file exists.
    bool isBookmarksExist() const;

    // Deletes the store file; the grants in memory stay.
    void recreateBookmarks();

    // Records a grant for every existing folder of the list that has none yet; files and
    // missing paths are skipped.
    void storeBookmark(const QList<QUrl>& autoAnalyseUrl);

    // Whether a grant for that folder is held.
    bool isBookmarkExist(const QUrl& sUrl) const;

    // Drops the folder's grant and saves; nothing when none is held.
    void removeBookmark(const QUrl& sUrl);

    // The grants in the order they were stored.
    const QList<Bookmark>& bookmarks() const { return m_sBookmarks; }

    // Whether a grant no longer matches its folder: the folder is gone or is another one.
    static bool isStale(const FolderGrant& grant);

    QString storePath() const { return m_storePath; }

private:
    static bool fileExists(const QUrl& url);
    // The store file's URL; none when there is no application data folder to keep it in.
    std::optional<QUrl> bookmarkURL() const;
    void saveBookmarks();
    static bool isSameUrl(const QUrl& sSrcUrl, const QUrl& sDstUrl);
    // The three steps of storing one entry of a list: only an existing local folder goes on, an empty
    // path stops, and the folder's URL is recorded unless a grant for it is held already.
    void storeBookmarkAutoAnalysePath(const QString& path);
    void storeBookmarkDirPath(const QString& strDirPath);
    void storeBookmarkUrl(const QUrl& url);
    static void restoreBookmark(const Bookmark& bookmark);

    QString m_storePath;
    QList<Bookmark> m_sBookmarks;
};
