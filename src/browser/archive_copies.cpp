// The copies the archive pane keeps of the archive it shows (entries extracted for viewing, the inner
// tar of a compressed tar) stand for the archive only while it is the file it was when it was listed.
// Another program may replace it or rewrite it in place at any time: before a copy is used the archive
// is looked at again (a stat call per file), and when it changed every copy goes and it is listed anew.

#include "browser/archive_view_controller.h"

#include "dialogs/alerts.h"
#include "dragdrop/handed_out_copies.h"
#include "itemviews/share_services.h"
#include "operations/extract_chosen_items.h"
#include "preview/quick_look_window.h"
#include "services/file_queries.h"
#include "services/file_removal.h"

#include <QHash>
#include <QSet>

bool ArchiveViewController::shownArchiveChanged() const
{
    const ArchiveIdentity& listed = m_sViewContentInfo.sArchiveIdentity;
    return !listed.isEmpty() && !listed.isCurrent();
}

void ArchiveViewController::dropArchiveCopies()
{
    m_sViewContentInfo.strTempViewRootPath.clear();
    m_sViewContentInfo.sWholeCopies.clear();
    if (!g_strTempViewPath().isEmpty())
        globalDeleteAllInDirectory(g_strTempViewPath());
    m_sViewContentInfo.setTempTarPath({});
    m_sViewContentInfo.sArchiveIdentity = {};
}

bool ArchiveViewController::isWholeCopy(const QString& strPath) const
{
    return !strPath.isEmpty() && m_sViewContentInfo.sWholeCopies.contains(strPath) && globalIsPathExist(strPath);
}

QString ArchiveViewController::wholeCopyOf(const FileInfo& entry) const
{
    return entry.m_iType == OperateFileType::ArchiveSubFile && hasExtractedCopy(entry) ? extractedCopyPath(entry)
                                                                                         : QString();
}

void ArchiveViewController::letGoOfUnshownCopies()
{
    QSet<QString> kept;
    TreeItemPtr previewed = m_bPreviewShown ? m_sPreviewedItem.lock() : nullptr;
    // A double-click or a drag on another row selected that row: the shown copy gives way to its copy now,
    // as it would once the preview follows. A selection emptied keeps what the preview shows.
    if (const TreeItemPtr followed = rowToPreview(); previewed && followed && followed != previewed) {
        if (m_hooks.clearPreview)
            m_hooks.clearPreview();
        m_bPreviewShown = false;
        m_sPreviewedItem.reset();
        m_strPreviewedPath.clear();
        previewed.reset();
    }
    if (const FileInfoPtr info = previewed ? previewed->getItemData() : nullptr;
        info && info->m_iType == OperateFileType::ArchiveSubFile)
        kept << extractedCopyPath(*info);
    if (m_quickLook && m_quickLook->isVisible())
        kept << m_quickLook->shownPath();
    QSet<QString>& copies = m_sViewContentInfo.sWholeCopies;
    for (auto it = copies.begin(); it != copies.end();) {
        if (kept.contains(*it)) {
            ++it;
            continue;
        }
        globalRemoveItem(*it);
        it = copies.erase(it);
    }
}

namespace {

// The entry at an archive path, found folder by folder from the root.
TreeItemPtr findEntry(const TreeItemPtr& root, const QString& strEntryPath)
{
    TreeItemPtr item = root;
    QString path;
    for (const QString& component : strEntryPath.split(u'/', Qt::SkipEmptyParts)) {
        path = path.isEmpty() ? component : path + u'/' + component;
        item = ArchiveViewController::findItemInTable(item, path);
        if (!item)
            return nullptr;
    }
    return item == root ? nullptr : item;
}

// The entries at these archive paths, by the path asked. The children of a folder are gone through once
// for all the paths asked in it: thousands of rows selected in one folder are found in one walk.
QHash<QString, TreeItemPtr> findEntries(const TreeItemPtr& root, const QStringList& sEntryPaths)
{
    QHash<QString, QHash<QString, QString>> byFolder;  // folder -> entry path -> the path asked
    for (const QString& asked : sEntryPaths) {
        QStringList components = asked.split(u'/', Qt::SkipEmptyParts);
        if (components.isEmpty())
            continue;
        const QString entry = components.join(u'/');
        components.removeLast();
        byFolder[components.join(u'/')].insert(entry, asked);
    }
    QHash<QString, TreeItemPtr> found;
    for (auto folder = byFolder.cbegin(); folder != byFolder.cend(); ++folder) {
        const TreeItemPtr parent = folder.key().isEmpty() ? root : findEntry(root, folder.key());
        if (!parent)
            continue;
        for (const TreeItemPtr& child : parent->m_sChildItems) {
            const FileInfoPtr info = child->getItemData();
            const auto asked = info ? folder->constFind(info->m_strFilePath) : folder->cend();
            if (asked != folder->cend() && !found.contains(asked.value()))
                found.insert(asked.value(), child);
        }
    }
    return found;
}

}  // namespace

bool ArchiveViewController::isShowingListedArchive() const
{
    // The archive's identity is taken when its rows are swapped in, and goes whenever the content changes.
    return m_sTableTree && m_sTableTree->getTreeType() == TreeType::LocalArchiveFile
           && !m_sViewContentInfo.sArchiveIdentity.isEmpty();
}

ArchiveViewController::ShownPlace ArchiveViewController::shownPlace() const
{
    ShownPlace place;
    const TreeItemPtr shown = m_sCurShowTreeItem.lock();
    if (shown && shown->getItemData())
        place.strFolder = shown->getItemData()->m_strFilePath;
    for (const TreeItemPtr& item : selectedRowItems())
        if (const FileInfoPtr info = item->getItemData())
            place.sEntries << info->m_strFilePath;
    return place;
}

QList<TreeItemPtr> ArchiveViewController::standAt(const ShownPlace& place, QStringList* gone)
{
    if (!m_sTableTree)
        return {};
    if (!place.strFolder.isEmpty())
        showTreeItemContent(place.strFolder);
    const QHash<QString, TreeItemPtr> at = findEntries(m_sTableTree->getRootItem(), place.sEntries);
    QList<TreeItemPtr> found;
    QSet<const TreeItem*> opened;
    for (const QString& path : place.sEntries) {
        const TreeItemPtr item = at.value(path);
        if (!item || !item->getItemData()) {
            if (gone)
                *gone << path;
            continue;
        }
        for (TreeItemPtr above = item->getParentItem(); above && !opened.contains(above.get());
             above = above->getParentItem()) {
            opened.insert(above.get());
            if (const QModelIndex index = m_model->indexForItem(above); index.isValid())
                m_ctrlArchiveTable->expand(index);
        }
        found << item;
    }
    globalSelectTableRow(found);
    return found;
}

bool ArchiveViewController::shownArchiveGate(const QList<FileInfoPtr>& sEntries,
                                            std::function<void(const QList<FileInfoPtr>&)> road)
{
    if (!shownArchiveChanged())
        return true;
    QStringList sEntryPaths;
    for (const FileInfoPtr& info : sEntries)
        if (info)
            sEntryPaths << info->m_strFilePath;
    const QString archive = m_sViewContentInfo.strContentPath;
    const QString shownFolder = shownPlace().strFolder;
    dropArchiveCopies();
    // Gone, or no longer an archive: said once, by name, and the pane goes back to where it lay. A file
    // that no longer lists is told by its listing, which leaves it the same way.
    if (!isArchive(archive)) {
        tellUnopenedArchive(archive);
        leaveUnopenedArchive();
        return false;
    }
    showLocalFileContent(archive, {});
    m_changedArchiveListing = m_loadGeneration;
    // Once the archive is listed, the pane stands where it stood and the entries asked for are selected
    // where they still are.
    const quint64 generation = m_loadGeneration;
    connect(this, &ArchiveViewController::contentLoaded, this,
            [this, generation, shownFolder, sEntryPaths, archive, road](bool bSuccess) {
        if (!bSuccess || m_loadGeneration != generation || !m_sTableTree)
            return;
        QStringList gone;
        QList<FileInfoPtr> entries;
        for (const TreeItemPtr& item : standAt({shownFolder, sEntryPaths}, &gone))
            entries << item->getItemData();
        // What was asked of an entry the archive no longer holds is not done with the others either:
        // the user chose them together.
        if (!gone.isEmpty()) {
            globalPopupAlertMessageInSheetModal(window(), entriesGoneFromArchiveText(archive, gone));
            return;
        }
        if (road && !entries.isEmpty())
            road(entries);
        else
            previewSelection();
    }, Qt::SingleShotConnection);
    return false;
}

bool ArchiveViewController::isListingChangedArchive() const
{
    return m_loading && m_changedArchiveListing == m_loadGeneration;
}

bool ArchiveViewController::previewedRowIsCurrent(const FileInfo& sFileInfo) const
{
    switch (sFileInfo.m_iType) {
    case OperateFileType::ArchiveSubFile:
    case OperateFileType::ArchiveSubDir:
        return !shownArchiveChanged();
    case OperateFileType::LocalArchiveFile:
        return m_sPreviewedArchive.isCurrent();
    default:
        return true;
    }
}

void ArchiveViewController::previewedArchiveListed(const QString& strPath, const ArchiveIdentity& sIdentity)
{
    const TreeItemPtr item = m_bPreviewShown ? m_sPreviewedItem.lock() : nullptr;
    const FileInfoPtr info = item ? item->getItemData() : nullptr;
    if (info && info->m_iType == OperateFileType::LocalArchiveFile && info->m_strFilePath == strPath
        && m_strPreviewedPath == strPath)
        m_sPreviewedArchive = sIdentity;
}

bool ArchiveViewController::mayHandOutPreviewedFile(const QString& strPath, std::function<void(const QString&)> again)
{
    // Only a copy made for viewing stands for an entry; any other file is itself.
    const QString copies = g_strTempViewPath();
    if (copies.isEmpty() || !strPath.startsWith(copies + u'/'))
        return true;
    // The entry the preview shows: after a listing since (the archive changed), the row of its path.
    TreeItemPtr item = m_bPreviewShown ? m_sPreviewedItem.lock() : nullptr;
    if (!item && m_bPreviewShown && m_sTableTree)
        item = findEntry(m_sTableTree->getRootItem(), m_strPreviewedPath);
    // A listing again that outlasted the preview's settling left it without its row, and the preview
    // shows the row again only once the share menu opened for its copy is closed: the copy stands for
    // the entry of its path among the rows as they are now.
    const QString root = m_sViewContentInfo.strTempViewRootPath;
    if (!item && m_bPreviewAfterMenu && m_sTableTree && !root.isEmpty() && strPath.startsWith(root + u'/'))
        item = findEntry(m_sTableTree->getRootItem(), strPath.mid(root.size() + 1));
    const FileInfoPtr info = item ? item->getItemData() : nullptr;
    // A copy that stands for no entry shown now is not handed out.
    if (!info || info->m_iType != OperateFileType::ArchiveSubFile)
        return false;
    if (extractedCopyPath(*info) == strPath && hasExtractedCopy(*info))
        return true;
    // The archive changed, or the copy is not there whole: the entry is read again (from the archive
    // listed again, where it changed) and handed out once it is whole.
    auto road = [this, again](const QList<FileInfoPtr>& found) {
        const FileInfoPtr entry = found.first();
        extractForViewing(
            found,
            [this, entry, again] {
                previewSelection();
                if (const QString copy = extractedCopyPath(*entry); !copy.isEmpty() && again)
                    again(copy);
            },
            [this, entry](const EntryExtraction& outcome) { tellCopyFailed(*entry, outcome); });
    };
    if (shownArchiveGate({info}, road))
        road({info});
    return false;
}

QString ArchiveViewController::handOutFile(const QString& strPath)
{
    const QString copies = g_strTempViewPath();
    if (copies.isEmpty() || !strPath.startsWith(copies + u'/'))
        return strPath;
    const QString held = handed_out::hold(strPath);
    return held.isEmpty() ? strPath : held;
}

void ArchiveViewController::shareFile(const QString& strPath, const ShareService& service)
{
    const QString file = handOutFile(strPath);
    const bool shared = globalShare({file}, service);
    if (file == strPath)
        return;
    if (!shared)
        handed_out::drop(file);
    else if (service.bClipboard)
        handed_out::letGoWithClipboard(file);
}
