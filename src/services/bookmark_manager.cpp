/*
 * Keeps the granted folders in memory and in a JSON array file. storeBookmark narrows URLs down to
 * existing local folders, skips those already held, records each folder's device and inode from
 * stat, and rewrites the whole file through QSaveFile. loadBookmarks parses the file into a fresh
 * list and replaces the held list only when every entry is an object with a path; each grant is
 * then checked by restoreBookmark. Entries whose device or inode cannot be parsed are kept as raw
 * JSON, so saving writes them back unchanged. An empty store path turns every file step into
 * nothing.
 */
#include "services/bookmark_manager.h"

#include "platform/access_query.h"
#include "platform/private_folders.h"
#include "services/file_queries.h"
#include "services/file_removal.h"
#include "services/file_system_calls.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include <optional>
#include <sys/stat.h>

using namespace services;

namespace {

constexpr char kStoreFileName[] = "private.dict";

// A grant for the folder as it is now; nothing when it cannot be looked at.
std::optional<FolderGrant> grantFor(const QString& path)
{
    struct stat st;
    // stat follows links, so a link to a folder records the target's device and inode.
    if (path.isEmpty() || ::stat(fs::nativePath(path).constData(), &st) != 0)
        return std::nullopt;
    // A folder on device 2049 with inode 131074 gives {path, 2049, 131074}.
    return FolderGrant{path, static_cast<quint64>(st.st_dev), static_cast<quint64>(st.st_ino)};
}

std::optional<quint64> parseNumber(const QJsonValue& value)
{
    bool ok = false;
    // Only decimal texts parse: a JSON number such as 2049 has no string value, so toString is
    // empty and the field counts as unreadable.
    const quint64 n = value.toString().toULongLong(&ok);
    return ok ? std::optional<quint64>(n) : std::nullopt;
}

}  // namespace

BookmarkManager& BookmarkManager::share()
{
    static BookmarkManager instance([] {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        // No writable data location leaves the path empty, which turns off reading and saving.
        return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + QLatin1String(kStoreFileName);
    }());
    return instance;
}

BookmarkManager::BookmarkManager(QString storePath)
    : m_storePath(std::move(storePath))
{
}

std::optional<QUrl> BookmarkManager::bookmarkURL() const
{
    if (m_storePath.isEmpty())
        return std::nullopt;
    return QUrl::fromLocalFile(m_storePath);
}

bool BookmarkManager::fileExists(const QUrl& url)
{
    // A folder of that name counts as existing too: the store is then neither read nor replaced.
    return QFileInfo::exists(url.toLocalFile());
}

bool BookmarkManager::isBookmarksExist() const
{
    const auto url = bookmarkURL();
    return url && fileExists(*url);
}

bool BookmarkManager::isSameUrl(const QUrl& sSrcUrl, const QUrl& sDstUrl)
{
    // Both must be file URLs; the path comparison then decides.
    return sSrcUrl.isLocalFile() && sDstUrl.isLocalFile()
        && globalIsTheSamePath(sSrcUrl.toLocalFile(), sDstUrl.toLocalFile());
}

void BookmarkManager::saveBookmarks()
{
    const auto url = bookmarkURL();
    if (!url)
        return;
    const QString storePath = url->toLocalFile();
    QJsonArray list;
    for (const Bookmark& b : m_sBookmarks) {
        // An unread entry is written back exactly as it was found, so its data is not lost.
        if (!b.unreadEntry.isEmpty()) {
            list.append(b.unreadEntry);
            continue;
        }
        list.append(QJsonObject{{QStringLiteral("path"), b.url.toLocalFile()},
                                {QStringLiteral("device"), QString::number(b.grant.device)},
                                {QStringLiteral("inode"), QString::number(b.grant.inode)}});
    }
    // The folder list is private to the user: missing folders are made owner-only, the file too.
    QSaveFile file(storePath);
    // Missing folders are created owner-only before the file is opened; either failing leads to
    // the message below.
    bool saved = platform::makePrivateFolders(QFileInfo(storePath).absolutePath(), nullptr)
              && file.open(QIODevice::WriteOnly);
    if (saved) {
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        file.write(QJsonDocument(list).toJson());
        // commit() replaces the old file only when everything was written; on failure the old
        // store stays as it was.
        saved = file.commit();
    }
    if (!saved)
        fs::printLine(QStringLiteral("Couldn't save bookmarks\n"));
}

bool BookmarkManager::loadBookmarks()
{
    const auto url = bookmarkURL();
    if (!url || !fileExists(*url))
        return false;
    QFile file(url->toLocalFile());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    if (!doc.isArray())
        return false;
    QList<Bookmark> loaded;
    for (const QJsonValue& value : doc.array()) {
        const QJsonObject entry = value.toObject();
        const QString path = entry.value(QStringLiteral("path")).toString();
        // One entry that is not an object, or has no path, aborts the whole load and keeps the
        // list already held.
        if (!value.isObject() || path.isEmpty())
            return false;
        // The URL keeps the path as written, while the grant holds the cleaned path that stat and
        // the staleness check use.
        Bookmark b{QUrl::fromLocalFile(path), FolderGrant{fs::cleanPath(path), 0, 0}, {}};
        const auto device = parseNumber(entry.value(QStringLiteral("device")));
        const auto inode = parseNumber(entry.value(QStringLiteral("inode")));
        // A grant whose data cannot be read stays listed; restoring it reports the error.
        if (device && inode) {
            b.grant.device = *device;
            b.grant.inode = *inode;
        } else {
            // An empty grant path is the mark restoreBookmark reports as an error.
            b.grant.path.clear();
            b.unreadEntry = entry;
        }
        loaded.append(b);
    }
    m_sBookmarks = loaded;
    // Restoring runs over the list just assigned and only reports; no grant is dropped here.
    for (const Bookmark& b : std::as_const(m_sBookmarks))
        restoreBookmark(b);
    return true;
}

bool BookmarkManager::isStale(const FolderGrant& grant)
{
    const auto now = grantFor(grant.path);
    // A folder deleted and made again at the same path gets a new inode, so its old grant is
    // stale.
    return !now || now->device != grant.device || now->inode != grant.inode;
}

void BookmarkManager::restoreBookmark(const Bookmark& bookmark)
{
    if (bookmark.grant.path.isEmpty()) {
        fs::printLine(QStringLiteral("Error restoring bookmarks"));
        return;
    }
    // Stale grants are skipped silently and stay in the list.
    if (isStale(bookmark.grant))
        return;
    // Nothing has to be opened up on this system; what can be said is whether the folder's
    // permissions let the grant be used at all.
    if (!platform::accessQuery().allows(bookmark.grant.path,
                                        platform::AccessQuery::MayRead | platform::AccessQuery::MaySearch))
        fs::printLine(QStringLiteral("Couldn't access: ") + bookmark.grant.path);
}

void BookmarkManager::recreateBookmarks()
{
    const auto url = bookmarkURL();
    // Only the file goes; the next store rewrites it from the grants in memory.
    if (url && fileExists(*url))
        globalDeleteFileOrDirectory(url->toLocalFile());
}

void BookmarkManager::storeBookmark(const QList<QUrl>& autoAnalyseUrl)
{
    for (const QUrl& url : autoAnalyseUrl)
        // A URL of another scheme names no folder here, whatever its path says.
        storeBookmarkAutoAnalysePath(url.isLocalFile() ? fs::cleanPath(url.toLocalFile()) : QString());
}

void BookmarkManager::storeBookmarkAutoAnalysePath(const QString& path)
{
    if (!path.isEmpty() && globalIsLocalDirectoryPath(path))
        storeBookmarkDirPath(path);
}

void BookmarkManager::storeBookmarkDirPath(const QString& strDirPath)
{
    if (strDirPath.isEmpty())
        return;
    storeBookmarkUrl(QUrl::fromLocalFile(strDirPath));
}

void BookmarkManager::storeBookmarkUrl(const QUrl& url)
{
    // A held folder is found by path before stat, so a duplicate neither changes the list nor
    // rewrites the file.
    for (const Bookmark& b : std::as_const(m_sBookmarks)) {
        if (isSameUrl(url, b.url)) {
            qInfo().noquote() << "storeBookmark " + fs::cleanPath(url.toLocalFile()) + " is exist";
            return;
        }
    }
    // If stat fails, the error is printed and nothing is stored or saved.
    const auto grant = grantFor(fs::cleanPath(url.toLocalFile()));
    if (!grant) {
        fs::printLine(QStringLiteral("Error storing bookmarks"));
        return;
    }
    m_sBookmarks.append(Bookmark{url, *grant, {}});
    saveBookmarks();
}

bool BookmarkManager::isBookmarkExist(const QUrl& sUrl) const
{
    for (const Bookmark& b : m_sBookmarks) {
        if (isSameUrl(sUrl, b.url))
            return true;
    }
    return false;
}

void BookmarkManager::removeBookmark(const QUrl& sUrl)
{
    for (qsizetype i = 0; i < m_sBookmarks.size(); ++i) {
        // Only the first match is removed, and the file is saved only when something was removed.
        if (isSameUrl(m_sBookmarks[i].url, sUrl)) {
            m_sBookmarks.removeAt(i);
            saveBookmarks();
            return;
        }
    }
}
