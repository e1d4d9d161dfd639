#include "itemviews/local_folder_listing.h"

#include "services/file_queries.h"
#include "services/local_file_attributes.h"

#include <QDir>
#include <QFile>

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

// Calls `entry` with the name of every entry of the folder ("." and ".." left out) until it answers
// false; the reason when the folder cannot be opened or read to the end.
template <typename Entry>
QString forEachName(const QString& strDirPath, Entry entry)
{
    const QByteArray native = QFile::encodeName(strDirPath);
    std::unique_ptr<DIR, DirCloser> dir(opendir(native.constData()));
    if (!dir)
        return QString::fromLocal8Bit(std::strerror(errno));
    for (;;) {
        // readdir tells the end of the folder from a failure only through errno, which `entry` may
        // have changed since the last call.
        errno = 0;
        const dirent* e = readdir(dir.get());
        if (!e) {
            if (errno != 0)
                return QString::fromLocal8Bit(std::strerror(errno));
            break;
        }
        const char* name = e->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        if (!entry(QFile::decodeName(name)))
            break;
    }
    return {};
}

QString childPath(const QString& strDirPath, const QString& name)
{
    return QDir::cleanPath(strDirPath + u'/' + name);
}

}  // namespace

void printFolderListingError(const QString& strError)
{
    std::printf("get file path eror=%s\n", strError.toLocal8Bit().constData());
    std::fflush(stdout);
}

FolderListing contentsOfDirectory(const QString& strDirPath, SortBy iSortBy, SortWay iSortWay,
                                  FolderListingOption sOptions, const FolderListingProgress& progress)
{
    FolderListing listing;
    if (strDirPath.isEmpty()) {
        listing.strError = QStringLiteral("no folder");
        return listing;
    }
    if (!globalIsLocalDirectoryPath(strDirPath)) {
        // A path that is gone says so, rather than that it is no folder.
        listing.strError = QString::fromLocal8Bit(std::strerror(globalIsLocalPath(strDirPath) ? ENOTDIR : ENOENT));
        return listing;
    }
    // The names first, so that filling the rows (a few file-system reads each) can report its progress.
    QStringList names;
    listing.strError = forEachName(strDirPath, [&](const QString& name) {
        if (sOptions != FolderListingOption::skipsHiddenFiles || !name.startsWith(u'.'))
            names.push_back(name);
        return true;
    });
    if (!listing.ok())
        return listing;
    listing.sItems.reserve(size_t(names.size()));
    for (const QString& name : std::as_const(names)) {
        auto info = std::make_shared<FileInfo>();
        info->m_strFilePath = childPath(strDirPath, name);
        globalGetLocalFileAttribute(*info);
        listing.sItems.push_back(std::make_shared<TreeItem>(std::move(info)));
        if (progress)
            progress(qsizetype(listing.sItems.size()), names.size());
    }
    sortTreeItems(listing.sItems, iSortBy, iSortWay, SortRows::folderListing);
    return listing;
}

ProbedFolderListing contentsOfDirectoryWithProbes(const QString& strDirPath, SortBy iSortBy, SortWay iSortWay,
                                                  const FolderListingProgress& progress)
{
    ProbedFolderListing listing;
    static_cast<FolderListing&>(listing) =
        contentsOfDirectory(strDirPath, iSortBy, iSortWay, FolderListingOption::skipsHiddenFiles, progress);
    listing.hasChildren = globalProbeFolderRows(listing.sItems);
    return listing;
}

std::vector<char> globalProbeFolderRows(const std::vector<TreeItemPtr>& sRows)
{
    std::vector<char> hasChildren;
    hasChildren.reserve(sRows.size());
    for (const TreeItemPtr& row : sRows) {
        const FileInfo* info = row ? row->getItemData().get() : nullptr;
        hasChildren.push_back(info && info->m_iType == OperateFileType::LocalDirectory
                              && globalHasSubDirectoryOrFileInDirPath(info->m_strFilePath));
    }
    return hasChildren;
}

void getAllChildFileAndDirectoryInTreeItem(const TreeItemPtr& sItem, SortBy iSortBy, SortWay iSortWay,
                                           QString* strError)
{
    if (!sItem || !sItem->getItemData())
        return;
    sItem->deleteAllChildItems();
    FolderListing listing = contentsOfDirectory(sItem->getItemData()->m_strFilePath, iSortBy, iSortWay);
    if (strError)
        *strError = listing.strError;
    if (!listing.ok()) {
        printFolderListingError(listing.strError);
        return;
    }
    for (auto& child : listing.sItems)
        addChildItem(sItem, child);
}

bool globalHasSubDirectoryOrFileInDirPath(const QString& strDirPath)
{
    if (strDirPath.isEmpty() || !globalIsLocalDirectoryPath(strDirPath))
        return false;
    bool found = false;
    // Only an entry that exists counts: a dangling link names nothing.
    const QString error = forEachName(strDirPath, [&](const QString& name) {
        found = globalIsLocalPath(childPath(strDirPath, name));
        return !found;
    });
    if (!error.isEmpty()) {
        printFolderListingError(error);
        return false;
    }
    return found;
}

void globalGetAllFilesInDirectory(const QString& strDirPath, QStringList& sFileArray, FolderListingOption sOptions)
{
    sFileArray.clear();
    const QString error = forEachName(strDirPath, [&](const QString& name) {
        if (sOptions == FolderListingOption::skipsHiddenFiles && name.startsWith(u'.'))
            return true;
        const QString path = childPath(strDirPath, name);
        if (globalIsLocalFilePath(path))
            sFileArray.append(path);
        return true;
    });
    if (!error.isEmpty()) {
        printFolderListingError(error);
        sFileArray.clear();
    }
}
