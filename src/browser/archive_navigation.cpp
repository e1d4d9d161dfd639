// The archive pane's navigation: the path control, going up, double clicks, and selecting rows.

#include "browser/archive_view_controller.h"

#include "browser/archive_pane_paths.h"
#include "itemviews/path_control.h"
#include "services/file_icons.h"
#include "services/file_opening.h"
#include "services/file_queries.h"
#include "services/path_strings.h"
#include "services/tree_builders.h"

#include <QItemSelectionModel>

#include <algorithm>
#include <cstdio>

namespace {

using archive_pane::kUntitled;
using archive_pane::withoutTrailingSlash;

// Joins comps from index first onward, each followed by '/', e.g. {"a","b","c"} from 1 gives
// "b/c/"; a start at or past the end gives an empty string.
QString joinedFrom(const QStringList& comps, qsizetype first)
{
    QString out;
    for (qsizetype i = first; i < comps.size(); ++i)
        out += comps[i] + u'/';
    return out;
}

// The row a double click acts on: the current row while it is selected, when it carries a file record.
TreeItemPtr doubleClickedItem(const ArchiveViewController& pane)
{
    const QModelIndex current = pane.m_ctrlArchiveTable->currentIndex();
    // Selection is tested on column 0 of the current row, so a current cell in another column
    // still counts; rows without a file record give null, which callers check before reading the
    // record.
    if (!current.isValid() || !pane.m_ctrlArchiveTable->selectionModel()->isSelected(current.siblingAtColumn(0)))
        return nullptr;
    TreeItemPtr item = pane.m_model->itemFromIndex(current);
    return item && item->getItemData() ? item : nullptr;
}

void printDiagnostic(const QString& line)
{
    // Flushed at once so the line is out even when stdout is buffered.
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

}  // namespace

QString ArchiveViewController::getSubPath(const QString& strDirPath, const QString& strRootPath)
{
    // Cuts the root off by length alone, so strDirPath must start with strRootPath: root "/r" and
    // "/r/docs" give "/docs"; a path no longer than the root gives an empty string.
    return strDirPath.size() <= strRootPath.size() ? QString() : strDirPath.mid(strRootPath.size());
}

void ArchiveViewController::showLocalFileContent(const QString& strPath, const QString& strPrevLocalPath)
{
    // A list delegates wholesale. Otherwise the table, title, content record and path control are
    // set for the new place before its content is loaded, an archive's entries or a folder's
    // listing.
    if (strPath.isEmpty())
        return;
    if (m_sViewContentInfo.iContentSources == ContentSources::userSelect) {
        showLocalFileContentForUserSources(strPath, strPrevLocalPath);
        return;
    }
    const QString sub = getSubPath(strPath, m_sViewContentInfo.strRootPath);
    showArchiveTable(m_sViewContentInfo.iContentSources);
    updateWindowTitle(globalGetNameOfFilePath(strPath));
    updateViewContentInfo(m_sViewContentInfo.strRootPath, sub, strPath);
    updatePathControl(m_sViewContentInfo.strRootPath, sub, {});
    if (isArchive(strPath))
        ShowArchiveFileContent(strPath);
    else
        ShowLocalDirectoryContent(strPath, strPrevLocalPath);
}

void ArchiveViewController::showLocalFileContentForUserSources(const QString& strPath, const QString& strPrevLocalPath)
{
    if (strPath.isEmpty())
        return;
    showArchiveTable(m_sViewContentInfo.iContentSources);
    updateWindowTitle(globalGetNameOfFilePath(strPath));
    // In a list the sub path is just the file's name, since list items sit directly under the
    // list, e.g. "Untitled/a.zip".
    updateViewContentInfo(m_sViewContentInfo.strRootPath, globalGetNameOfFilePath(strPath), strPath);
    updatePathControlForUserSources(strPath, {});
    if (isArchive(strPath))
        ShowArchiveFileContent(strPath);
    else
        ShowLocalDirectoryContent(strPath, strPrevLocalPath);
}

void ArchiveViewController::showUserSelectFilesContent(const QString& strPath, const QString&)
{
    // Only acts in a list. The generation is bumped and loading cleared before the table is
    // rebuilt from the list's own rows.
    if (strPath.isEmpty() || m_sViewContentInfo.iContentSources != ContentSources::userSelect)
        return;
    ++m_loadGeneration;
    m_loading = false;
    showArchiveTable(m_sViewContentInfo.iContentSources);
    updateWindowTitle(strPath);
    // The title names the list; where it stands is still its files' folder.
    updateViewContentInfo(m_sViewContentInfo.strRootPath, {}, m_strUserSelectFolder);
    updatePathControlForUserSources({}, {});
    clearupTable();
    // The table gets a new LocalDirectory tree whose root is the list tree's root item, so the
    // list's rows are what it shows.
    auto tree = createNewTableTree(TreeType::LocalDirectory);
    tree->m_sRootItem = m_sUserSelectFileTree.getRootItem();
    setTableTree(tree);
}

void ArchiveViewController::showCurrentArchiveItemContent(const TreeItemPtr& sShowItem)
{
    // The path control gains the item's path inside the archive after the local part; the item
    // becomes the current one before the model is told what to show.
    if (!sShowItem)
        return;
    const auto& info = sShowItem->getItemData();
    updatePathControl(m_sViewContentInfo.strRootPath, m_sViewContentInfo.strSubPath,
                      info ? info->m_strFilePath : QString());
    m_sCurShowTreeItem = sShowItem;
    m_model->setShowItem(getShowTreeItem());
}

void ArchiveViewController::showTreeItemContent(const QString& strArchiveSubPath)
{
    // Walks the components from the root; a component with no match is skipped and the search goes
    // on from the last one found, but the final component must match, e.g. "a/b" with no "b" under
    // a shows nothing.
    if (strArchiveSubPath.isEmpty() || !m_sTableTree)
        return;
    QStringList comps;
    globalGetDirectoryLevel(strArchiveSubPath, comps);
    TreeItemPtr at = m_sTableTree->getRootItem();
    TreeItemPtr last;
    for (const QString& comp : comps) {
        last = findChildTreeItem(at, comp);
        if (last)
            at = last;
    }
    if (last)
        showCurrentArchiveItemContent(last);
}

QString ArchiveViewController::getArchiveContentSubPath(const QString& strFullPath)
{
    QStringList comps;
    globalGetDirectoryLevel(strFullPath, comps);
    // Walks strFullPath from "/" until a prefix is no local path, and returns the rest from that
    // component without a trailing slash: with /d and /d/a.zip on disk, "/d/a.zip/x/y" gives
    // "x/y". A path that exists in full gives an empty string.
    if (strFullPath.isEmpty() || comps.isEmpty())
        return {};
    QString acc = QStringLiteral("/");
    for (qsizetype i = 0; i < comps.size(); ++i) {
        acc += comps[i];
        if (!globalIsLocalPath(acc))
            return withoutTrailingSlash(joinedFrom(comps, i));
        acc += u'/';
    }
    return {};
}

void ArchiveViewController::showCurrentPathContent(const QString& strPath, const QString& strPrevShowPath)
{
    // strPath is relative to the content root. The loop finds the first component that is no local
    // path; lastLocal is the deepest one that is.
    if (strPath.isEmpty())
        return;
    const QString rel = withoutTrailingSlash(strPath);
    const QString& root = m_sViewContentInfo.strRootPath;
    const QString full = root + rel;
    QStringList comps;
    globalGetDirectoryLevel(rel, comps);
    QString acc = root;
    QString lastLocal;
    qsizetype missing = -1;
    for (qsizetype i = 0; i < comps.size(); ++i) {
        acc += comps[i];
        if (!globalIsLocalPath(acc)) {
            missing = i;
            break;
        }
        lastLocal = acc;
        acc += u'/';
    }
    // Every component exists: a folder is shown in the list or local manner, an archive at its
    // root with the entry just left selected again by name.
    if (missing < 0) {
        if (lastLocal.isEmpty())
            return;
        if (globalIsLocalDirectoryPath(lastLocal)) {
            if (m_sViewContentInfo.iContentSources == ContentSources::userSelect)
                showUserSelectFilesContent(full, strPrevShowPath);
            else
                showLocalFileContent(full, strPrevShowPath);
        } else if (isArchive(lastLocal)) {
            showCurrentArchiveItemContent(m_sTableTree->getRootItem());
            // Only a root entry whose recorded path equals the bare name is found.
            selectItemInTable(getShowTreeItem(), globalGetNameOfFilePath(strPrevShowPath));
        }
        return;
    }
    // Some component is missing, so the deepest existing one must be an archive file and the rest
    // a path inside it; when even the first is missing, nothing is done.
    if (lastLocal.isEmpty())
        return;
    if (!globalIsLocalFilePath(lastLocal)) {
        printDiagnostic(lastLocal + QStringLiteral(" is not file, can't process."));
        return;
    }
    if (!isArchive(lastLocal)) {
        printDiagnostic(lastLocal + QStringLiteral(" is not archive file, can't process."));
        return;
    }
    const QString sub = joinedFrom(comps, missing);
    showTreeItemContent(sub);
    // Where the previous place was also inside an archive, its entry is reselected if the new
    // place is its parent.
    const QString prevSub = getArchiveContentSubPath(strPrevShowPath);
    if (!prevSub.isEmpty())
        judgeSelectPrevItemInTable(sub, prevSub);
}

void ArchiveViewController::judgeSelectPrevItemInTable(const QString& strCurPath, const QString& strPrevPath)
{
    if (strCurPath.isEmpty() || strPrevPath.isEmpty())
        return;
    // Reselects only after going up one level: previous "x/y" against current "x" selects the
    // entry whose recorded path is "x/y".
    if (globalIsTheSamePath(globalGetParentDirectoryPath(strPrevPath), strCurPath))
        selectItemInTable(getShowTreeItem(), strPrevPath);
}

TreeItemPtr ArchiveViewController::findItemInTable(const TreeItemPtr& sParentItem, const QString& strFindItemName)
{
    if (!sParentItem)
        return nullptr;
    // Looks at direct children only and returns the first whose recorded path equals
    // strFindItemName exactly.
    for (const auto& child : sParentItem->m_sChildItems) {
        const auto& info = child->getItemData();
        if (info && info->m_strFilePath == strFindItemName)
            return child;
    }
    return nullptr;
}

TreeItemPtr ArchiveViewController::selectItemInTable(const TreeItemPtr& sParentItem, const QString& strItemPath)
{
    TreeItemPtr item = findItemInTable(sParentItem, strItemPath);
    // A found row replaces the whole selection; a missing one leaves it as it was.
    if (item)
        globalSelectTableRow({item});
    return item;
}

void ArchiveViewController::globalSelectTableRow(const QList<TreeItemPtr>& sItems)
{
    // Rows next to each other under one parent make one range: a selection of thousands of single rows
    // costs the view a walk over its rows for each.
    std::vector<std::pair<QModelIndex, QModelIndex>> rows;  // parent, row
    rows.reserve(size_t(sItems.size()));
    bool oneParent = true;
    for (const auto& item : sItems) {
        const QModelIndex index = m_model->indexForItem(item);
        // A row inside a folder that is closed, however far up, is not on screen: it has no row to select.
        if (!isRowShown(index))
            continue;
        rows.emplace_back(index.parent(), index);
        // Stays true only while each row's parent equals the first row's parent.
        oneParent = oneParent && rows.front().first == rows.back().first;
    }
    if (rows.empty())
        return;
    // The row lowest on screen: among rows of one parent the last one, else the one the view puts lowest.
    QModelIndex lowest = rows.front().second;
    // With one parent, row numbers order the rows, so the view's geometry is read only when
    // parents differ.
    int lowestTop = oneParent ? 0 : m_ctrlArchiveTable->visualRect(lowest).top();
    for (const auto& [parent, index] : rows) {
        if (oneParent) {
            if (index.row() > lowest.row())
                lowest = index;
            continue;
        }
        const int top = m_ctrlArchiveTable->visualRect(index).top();
        if (top > lowestTop) {
            lowest = index;
            lowestTop = top;
        }
    }
    const auto inOutlineOrder = [](const auto& a, const auto& b) {
        // Orders by parent index, then by row, so runs under one parent lie next to each other.
        return a.first != b.first ? a.first < b.first : a.second.row() < b.second.row();
    };
    // Rows listed in order (every row of a new list) need no sort.
    if (!std::is_sorted(rows.begin(), rows.end(), inOutlineOrder))
        std::sort(rows.begin(), rows.end(), inOutlineOrder);
    QItemSelection selection;
    for (size_t i = 0; i < rows.size();) {
        size_t j = i + 1;
        // A run continues while the parent stays and the next row is at most one past the last, so
        // duplicates join it too: rows 3, 4, 5 and 8 make the ranges 3 to 5 and 8.
        while (j < rows.size() && rows[j].first == rows[i].first && rows[j].second.row() <= rows[j - 1].second.row() + 1)
            ++j;
        // Each range spans every column of its rows.
        selection.append(QItemSelectionRange(rows[i].second,
                                             rows[j - 1].second.siblingAtColumn(OutlineModel::columnCount_ - 1)));
        i = j;
    }
    m_ctrlArchiveTable->scrollTo(lowest);
    // ClearAndSelect replaces any earlier selection; NoUpdate moves the current index to the
    // lowest row without changing what is selected.
    m_ctrlArchiveTable->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    m_ctrlArchiveTable->selectionModel()->setCurrentIndex(lowest, QItemSelectionModel::NoUpdate);
    // What the program selects here (a job's new archive, a new folder, a row found again) is what the
    // user now sees selected, even while another pane's rows were what the toolbar acted on and the
    // focus stayed there.
    tellToolbar(selectedTreeItems());
}

void ArchiveViewController::doubleClickArchiveTable()
{
    if (m_sViewContentInfo.iContentSources == ContentSources::userSelect) {
        doubleClickArchiveTableForUserSources();
        return;
    }
    // Local folders and archives open in the pane, plain files with the system, and entries inside
    // an archive by folder or by extracted copy.
    const TreeItemPtr item = doubleClickedItem(*this);
    if (!item)
        return;
    const FileInfoPtr info = item->getItemData();
    switch (info->m_iType) {
    case OperateFileType::LocalArchiveFile:
        // The file went, or became something else, since its row was read: the pane stays where it is.
        if (isArchive(info->m_strFilePath))
            showLocalFileContent(info->m_strFilePath, {});
        else
            tellUnopenedArchive(info->m_strFilePath);
        break;
    case OperateFileType::LocalDirectory:
        showLocalFileContent(info->m_strFilePath, {});
        break;
    case OperateFileType::LocalNormalFile:
        globalOpenLocalFile(info->m_strFilePath);
        break;
    case OperateFileType::ArchiveSubDir:
        showCurrentArchiveItemContent(item);
        break;
    case OperateFileType::ArchiveSubFile:
        doubleClickArchiveFileContent(info);
        break;
    case OperateFileType::Unknow:
        break;
    }
}

void ArchiveViewController::doubleClickArchiveTableForUserSources()
{
    if (m_sViewContentInfo.iContentSources != ContentSources::userSelect)
        return;
    const TreeItemPtr item = doubleClickedItem(*this);
    if (!item)
        return;
    const FileInfoPtr info = item->getItemData();
    switch (info->m_iType) {
    case OperateFileType::LocalArchiveFile:
        if (isArchive(info->m_strFilePath))
            showLocalFileContentForUserSources(info->m_strFilePath, {});
        else
            tellUnopenedArchive(info->m_strFilePath);
        break;
    case OperateFileType::LocalNormalFile:
        globalOpenLocalFile(info->m_strFilePath);
        break;
    case OperateFileType::LocalDirectory:
    case OperateFileType::ArchiveSubDir: {
        // Folders of a list open in place; the list stays what the pane shows.
        const QModelIndex index = m_model->indexForItem(item);
        m_ctrlArchiveTable->setExpanded(index, !m_ctrlArchiveTable->isExpanded(index));
        break;
    }
    case OperateFileType::ArchiveSubFile:
        doubleClickArchiveFileContent(info);
        break;
    case OperateFileType::Unknow:
        break;
    }
}

void ArchiveViewController::doubleClickArchiveFileContent(const FileInfoPtr& sFileInfo)
{
    // An entry whose path would leave the copy folder is neither extracted nor shown.
    if (!sFileInfo || confinedEntryPath(g_strTempViewPath(), sFileInfo->m_strFilePath).isEmpty())
        return;
    // A copy already extracted is opened as is; otherwise the entry is extracted first, the copy
    // path read again on success and opened only when not empty, and a failure reported for this
    // entry.
    if (hasExtractedCopy(*sFileInfo)) {
        openExtractedEntry(extractedCopyPath(*sFileInfo));
        return;
    }
    extractForViewing(
        {sFileInfo},
        [this, sFileInfo] {
            if (const QString copy = extractedCopyPath(*sFileInfo); !copy.isEmpty())
                openExtractedEntry(copy);
        },
        [this, sFileInfo](const EntryExtraction& outcome) { tellCopyFailed(*sFileInfo, outcome); });
}

void ArchiveViewController::closeContentView()
{
    // The preview is cleared only when a clearPreview hook was given.
    clearup();
    if (m_hooks.clearPreview)
        m_hooks.clearPreview();
}

void ArchiveViewController::clickGoUpButton()
{
    if (m_sViewContentInfo.iContentSources == ContentSources::userSelect) {
        clickGoUpButtonForUserSource();
        return;
    }
    // At the top the parent is empty and nothing happens. The full local path of the place left is
    // passed so its row can be selected again.
    const QString value = m_ctrlPathControl->stringValue();
    const QString parent = globalGetParentDirectoryPath(value);
    if (parent.isEmpty())
        return;
    showCurrentPathContent(parent, pathByAppendingComponent(m_sViewContentInfo.strRootPath, value));
}

void ArchiveViewController::clickGoUpButtonForUserSource()
{
    // From a list item's content ("Untitled/a.zip") back to the list; at the list itself nothing.
    QString parent = globalGetParentDirectoryPath(m_ctrlPathControl->stringValue());
    if (parent.isEmpty())
        return;
    // The trailing separator goes before the path is handed on as the list's title.
    removeLastPathSeparator(parent);
    showUserSelectFilesContent(parent, {});
}

// ---- path control ---------------------------------------------------------------------------------------

void ArchiveViewController::updatePathControl(const QString& strRootPath, const QString& strSubPath,
                                              const QString& strArchiveSubPath)
{
    // The path control's text is the local sub path, plus the in-archive path when there is one.
    const QString sub = withoutTrailingSlash(strSubPath);
    m_ctrlPathControl->setStringValue(strArchiveSubPath.isEmpty() ? sub : sub + u'/' + strArchiveSubPath);
    const int n = m_ctrlPathControl->itemCount();
    QString acc = strRootPath.isEmpty() ? QStringLiteral("/") : strRootPath;
    const QString localEnd = strRootPath + sub;
    int k = 0;
    // Items up to the one reaching root plus sub path get real file icons, later ones, inside an
    // archive, a folder image: root "/r/", sub "a.zip" and items a.zip, x, y stop at "/r/a.zip",
    // so x and y become folders. If no item reaches it, k stays 0 and every item ends with the
    // folder image.
    for (int i = 0; i < n; ++i) {
        acc += m_ctrlPathControl->itemTitle(i);
        m_ctrlPathControl->setItemImage(i, globalGetFileIcon(acc));
        if (acc == localEnd) {
            k = i + 1;
            break;
        }
        acc += u'/';
    }
    for (int i = k; i < n; ++i)
        m_ctrlPathControl->setItemImage(i, g_sFolderImage());
}

void ArchiveViewController::updatePathControlForUserSources(const QString& strFilePath, const QString& strArchiveSubPath)
{
    // Built as "Untitled", then the file's name, then any in-archive path; item 0 gets a folder
    // image, item 1 the file's own icon when a file is named, the rest folder images.
    QString value = kUntitled;
    if (!strFilePath.isEmpty()) {
        appendPathComponent(value, globalGetNameOfFilePath(strFilePath));
        removeLastPathSeparator(value);
    }
    if (!strArchiveSubPath.isEmpty())
        value += u'/' + strArchiveSubPath;
    m_ctrlPathControl->setStringValue(value);
    const int n = m_ctrlPathControl->itemCount();
    int k = 1;
    if (n > 0)
        m_ctrlPathControl->setItemImage(0, g_sFolderImage());
    if (!strFilePath.isEmpty() && n > 1) {
        m_ctrlPathControl->setItemImage(1, globalGetFileIcon(strFilePath));
        k = 2;
    }
    for (int i = k; i < n; ++i)
        m_ctrlPathControl->setItemImage(i, g_sFolderImage());
}

namespace {

// The display path up to the clicked item, relative to the content's root: the item's location without
// its leading "/". Empty when no item was clicked.
QString clickedDisplayPath(const QString& strLocation)
{
    QString clicked = strLocation;
    if (clicked.startsWith(u'/'))
        clicked.remove(0, 1);
    return clicked;
}

}  // namespace

void ArchiveViewController::clickPathControll(const QString& strLocation)
{
    if (m_sViewContentInfo.iContentSources == ContentSources::userSelect) {
        clickPathControllForUserSources(strLocation);
        return;
    }
    const QString clicked = clickedDisplayPath(strLocation);
    if (clicked.isEmpty())
        return;
    // The full local path of the place now shown, taken before navigating away.
    const QString prev = pathByAppendingComponent(m_sViewContentInfo.strRootPath, m_ctrlPathControl->stringValue());
    m_ctrlArchiveTable->setFocus(Qt::OtherFocusReason);
    showCurrentPathContent(clicked, prev);
}

void ArchiveViewController::clickPathControllForUserSources(const QString& strLocation)
{
    QString clicked = clickedDisplayPath(strLocation);
    // The item already shown: nothing to do. Any other ("Untitled"): back to the list.
    if (clicked.isEmpty() || clicked == m_ctrlPathControl->stringValue())
        return;
    removeLastPathSeparator(clicked);
    showUserSelectFilesContent(clicked, {});
}

std::optional<QString> ArchiveViewController::getLocalPathInPathControl() const
{
    // A list answers with its content path. Otherwise the deepest existing path along the path
    // control's value is returned, which is the root itself when the first component is missing;
    // an empty value gives none.
    if (m_sViewContentInfo.iContentSources == ContentSources::userSelect)
        return m_sViewContentInfo.strContentPath;
    const QString value = withoutTrailingSlash(m_ctrlPathControl->stringValue());
    if (value.isEmpty())
        return std::nullopt;
    QStringList comps;
    globalGetDirectoryLevel(value, comps);
    QString acc = m_sViewContentInfo.strRootPath;
    QString last = acc;
    for (const QString& comp : comps) {
        appendPathComponent(acc, comp);
        if (!globalIsLocalPath(acc))
            break;
        last = acc;
    }
    return last;
}

QString ArchiveViewController::getCurrentArchiveFilePath() const
{
    if (m_sViewContentInfo.iContentSources == ContentSources::userSelect)
        return m_sViewContentInfo.strContentPath;
    QString value = m_ctrlPathControl->stringValue();
    if (value.isEmpty())
        return {};
    if (value.endsWith(u'/'))
        value.chop(1);
    // Drops trailing components until the path exists: root "/r/" and "a.zip/x/y" try
    // "/r/a.zip/x/y", then "/r/a.zip/x", then "/r/a.zip"; that path is returned only if it is an
    // archive, else an empty string.
    QString candidate = m_sViewContentInfo.strRootPath + value;
    while (!globalIsLocalPath(candidate)) {
        const qsizetype slash = candidate.lastIndexOf(u'/');
        if (slash < 0)
            break;
        candidate.truncate(slash);
    }
    return !candidate.isEmpty() && isArchive(candidate) ? candidate : QString();
}

// ---- preview --------------------------------------------------------------------------------------------
