#include "workspace/workspace_listing.h"

#include "itemviews/local_folder_listing.h"
#include "itemviews/tree_sorting.h"
#include "operations/zip_manager.h"
#include "services/date_text.h"
#include "services/file_attributes.h"
#include "services/file_queries.h"
#include "services/local_file_attributes.h"
#include "services/path_strings.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>

namespace {

QString joinPath(const QString& dir, const QString& name)
{
    return dir.endsWith(u'/') ? dir + name : dir + u'/' + name;
}

// Closes the directory stream on every way out.
struct DirCloser {
    void operator()(DIR* d) const
    {
        if (d)
            ::closedir(d);
    }
};

}  // namespace

void fillWorkspaceRow(FileInfo& sFileInfo)
{
    globalGetLocalFileAttribute(sFileInfo);
    sFileInfo.m_strAddDateTime = globalConvertToLocalDate(globalGetDateAdded(sFileInfo.m_strFilePath), false);
}

void sortWorkspaceRows(std::vector<TreeItemPtr>& sItems, SortBy iSortBy, SortWay iSortWay)
{
    sortTreeItems(sItems, iSortBy, iSortWay, SortRows::folderListing);
}

WorkspaceListing global_GetAllChildDirectoryAndArchiveFile(const QString& strDirPath, SortBy iSortBy, SortWay iSortWay)
{
    WorkspaceListing listing;
    // The folder's entries as every pane reads them, of which the folders and archives are kept; their
    // kind is decided before anything else is read, so the other files cost one status call each.
    FolderRowRule rule;
    // Set by `keep` for the row that `complete` is called for next.
    OperateFileType kind = OperateFileType::Unknow;
    rule.keep = [&kind](FileInfo& row) {
        // Links are followed for the kind: a link to a folder is a folder row, a dangling one is nothing.
        if (globalIsLocalDirectoryPath(row.m_strFilePath))
            kind = OperateFileType::LocalDirectory;
        else if (ZipManager::isArchiveFilePackage(row.m_strFilePath))
            kind = OperateFileType::LocalArchiveFile;
        else
            return false;
        return true;
    };
    rule.complete = [&kind](FileInfo& row) {
        row.m_strAddDateTime = globalConvertToLocalDate(globalGetDateAdded(row.m_strFilePath), false);
        // The row's kind is the one decided above, whatever the archive test installed elsewhere says.
        row.m_iType = kind;
    };
    FolderListing read =
        contentsOfDirectory(strDirPath, iSortBy, iSortWay, FolderListingOption::skipsHiddenFiles, {}, rule);
    listing.sItems = std::move(read.sItems);
    listing.strError = read.strError;
    return listing;
}

bool globalHasSubDirectoryOrArchiveFileInDirPath(const QString& strDirPath)
{
    if (strDirPath.isEmpty() || !globalIsLocalDirectoryPath(strDirPath))
        return false;
    std::unique_ptr<DIR, DirCloser> dir(::opendir(QFile::encodeName(strDirPath).constData()));
    if (!dir) {
        printFolderListingError(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    while (const dirent* entry = ::readdir(dir.get())) {
        const char* raw = entry->d_name;
        if (std::strcmp(raw, ".") == 0 || std::strcmp(raw, "..") == 0)
            continue;
        const QString name = QFile::decodeName(raw);
        switch (entry->d_type) {
        case DT_DIR:
            return true;
        case DT_REG:
            // Only a name with an archive suffix can be an archive: no status call for the others.
            if (ZipManager::isArchiveFilePackageAnalyseExtension(fileExtension(name))
                && ZipManager::isArchiveFilePackage(joinPath(strDirPath, name)))
                return true;
            break;
        case DT_LNK:
        case DT_UNKNOWN: {
            const QString path = joinPath(strDirPath, name);
            if (globalIsLocalDirectoryPath(path) || ZipManager::isArchiveFilePackage(path))
                return true;
            break;
        }
        default:
            break;
        }
    }
    return false;
}
