#include "browser/result_rows.h"

#include "browser/archive_view_controller.h"
#include "itemviews/outline_model.h"
#include "itemviews/outline_view.h"
#include "services/file_queries.h"
#include "services/local_file_attributes.h"
#include "services/path_strings.h"

#include <QDir>

namespace {

QString cleaned(const QString& path)
{
    return path.isEmpty() ? QString() : QDir::cleanPath(path);
}

bool everySourceBeside(const QStringList& sources, const QString& destination)
{
    const QString folder = cleaned(globalGetParentDirectoryPath(destination));
    for (const QString& source : sources)
        if (cleaned(globalGetParentDirectoryPath(source)) != folder)
            return false;
    return true;
}

}  // namespace

QString ArchiveResultRows::shownFolder() const
{
    if (!m_browser || !m_browser->m_model || !m_browser->m_model->tree())
        return {};
    // A list of chosen files has a title here, an archive a file: neither is a folder on disk.
    const QString folder = m_browser->m_sViewContentInfo.strContentPath;
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void ArchiveResultRows::globalShowResultInArchiveViewTable(const QList<ResultInfo>& sResultInfo)
{
    const QString shown = shownFolder();
    if (sResultInfo.isEmpty() || shown.isEmpty())
        return;
    OutlineModel* model = m_browser->m_model;
    ZipOutlineView* view = m_browser->m_ctrlArchiveTable;
    const TreeItemPtr root = model->showItem();
    QList<TreeItemPtr> select;
    for (const ResultInfo& result : sResultInfo) {
        if (result.sSrcPaths.isEmpty() || result.strDstPath.isEmpty())
            continue;
        FileInfo made;
        made.m_strFilePath = result.strDstPath;
        globalGetLocalFileAttribute(made);
        // A destination that already has a row (a folder read after the job wrote it, or the user's item
        // that was moved aside for it) is selected, not doubled, and shows what the disk has now.
        if (const TreeItemPtr existing = globalFindTreeItemFromTable(root, shown, result.strDstPath)) {
            if (const FileInfoPtr& info = existing->getItemData()) {
                *info = made;
                model->reloadTreeItem(existing);
                const QModelIndex index = model->indexForItem(existing);
                if (view->isExpanded(index))
                    model->refreshItem(index);
            }
            select.append(existing);
            continue;
        }
        // New rows are not sorted into the list: a result follows its last source, or ends its folder.
        auto row = std::make_shared<FileInfo>(made);
        TreeItemPtr added;
        if (everySourceBeside(result.sSrcPaths, result.strDstPath)) {
            const TreeItemPtr anchor = globalFindTreeItemFromTable(root, shown, result.sSrcPaths.last());
            if (anchor)
                added = globalInsertNewItemInTable(model, anchor, row);
        }
        // A source without a row (gone meanwhile) still leaves the result a row at the end of its folder:
        // the list would otherwise miss a file the folder holds.
        if (!added) {
            const TreeItemPtr folder = globalFindParentTreeItemFromTable(root, shown, result.strDstPath);
            if (!folder)
                continue;
            // A collapsed folder gets no row; the shown folder itself is no row and always takes one.
            if (folder != root && !view->isExpanded(model->indexForItem(folder)))
                continue;
            added = globalInsertNewItemInLastOfTable(model, folder, row);
        }
        if (added)
            select.append(added);
    }
    if (!select.isEmpty())
        m_browser->globalSelectTableRow(select);
}

void globalMoveSourceFileToTrashFromArchiveViewTable(OutlineModel* sOutlineView, const QString& strCurShowPath,
                                                     const QList<ResultInfo>& sResultInfo)
{
    if (sResultInfo.isEmpty() || !sOutlineView)
        return;
    const TreeItemPtr root = sOutlineView->showItem();
    QList<TreeItemPtr> items;
    // Every result here is a success: one that wrote nothing (an archive of deleted entries only) has
    // no destination, and its archive goes all the same.
    for (const ResultInfo& result : sResultInfo) {
        for (const QString& source : result.sSrcPaths)
            if (const TreeItemPtr item = globalFindTreeItemFromTable(root, strCurShowPath, source))
                items.append(item);
    }
    QList<TreeItemPtr> gone;
    globalMoveToTrashOfSelectItem(sOutlineView, items, gone, false);
}

void ArchiveResultRows::moveSourceFilesToTrash(const QList<ResultInfo>& sResultInfo)
{
    const QString shown = shownFolder();
    if (!shown.isEmpty())
        globalMoveSourceFileToTrashFromArchiveViewTable(m_browser->m_model, shown, sResultInfo);
}
