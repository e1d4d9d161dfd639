/*
 * Supplies the grant store: by default an adapter that keeps each folder as a file URL in the
 * shared bookmark manager, otherwise the replacement installed by setFolderGrantStore. The
 * replacement is checked at every call.
 */
#include "settings/folder_grant_store.h"

#include "services/bookmark_manager.h"

#include <QDir>
#include <QUrl>

namespace {

class BookmarkGrantStore final : public FolderGrantStore {
public:
    QStringList grantedFolders() const override
    {
        QStringList folders;
        for (const Bookmark& bookmark : BookmarkManager::share().bookmarks())
            folders.append(QDir::cleanPath(bookmark.url.toLocalFile()));
        return folders;
    }
    bool hasGrant(const QString& folder) const override
    {
        return BookmarkManager::share().isBookmarkExist(QUrl::fromLocalFile(folder));
    }
    void storeGrant(const QString& folder) override
    {
        BookmarkManager::share().storeBookmark({QUrl::fromLocalFile(folder)});
    }
    void removeGrant(const QString& folder) override
    {
        BookmarkManager::share().removeBookmark(QUrl::fromLocalFile(folder));
    }
};

FolderGrantStore* g_replacement = nullptr;

}  // namespace

FolderGrantStore& folderGrantStore()
{
    // A function-local static, built on first use and shared by every call.
    static BookmarkGrantStore bookmarks;
    return g_replacement ? *g_replacement : bookmarks;
}

void setFolderGrantStore(FolderGrantStore* replacement)
{
    g_replacement = replacement;
}
