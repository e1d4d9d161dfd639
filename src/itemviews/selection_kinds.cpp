/*
 * Reduces a list of tree rows to the flags that menus and drags use. One pass over the items
 * records which kinds of row occur, whether some file is an image or PDF, and whether every local
 * item passes the deletable check. The kind flags then pick a ChooseFileState.
 */
#include "itemviews/selection_kinds.h"

#include "services/file_kind.h"
#include "services/file_queries.h"

void globalGetTreeItemsState(const QList<TreeItemPtr>& sTreeItems, ChooseFileState& iSelectState,
                             bool& bHaveImageFile, bool& bAllDeletable)
{
    // Both outputs are set before the empty check, so an empty list reports no image and all
    // deletable.
    bHaveImageFile = false;
    bAllDeletable = true;
    if (sTreeItems.isEmpty())
        return;
    bool archive = false;
    bool normal = false;
    bool inside = false;
    for (const TreeItemPtr& item : sTreeItems) {
        // Null items and items without a file record are passed over, but they still count in the
        // size that decides `several` below.
        const FileInfoPtr info = item ? item->getItemData() : nullptr;
        if (!info)
            continue;
        switch (info->m_iType) {
        case OperateFileType::LocalArchiveFile: archive = true; break;
        case OperateFileType::LocalNormalFile:
        case OperateFileType::LocalDirectory: normal = true; break;
        case OperateFileType::ArchiveSubFile:
        case OperateFileType::ArchiveSubDir: inside = true; break;
        case OperateFileType::Unknow: break;
        }
        const bool isFile =
            info->m_iType == OperateFileType::LocalNormalFile || info->m_iType == OperateFileType::ArchiveSubFile;
        // The path is only looked up until the first image or PDF turns up; later files skip the
        // lookup.
        if (isFile && !bHaveImageFile) {
            const FileType kind = globalGetPathType(info->m_strFilePath);
            bHaveImageFile = kind == FileType::image || kind == FileType::pdf;
        }
        // Entries inside an archive are never put to globalIsDeletablePath; only rows of the local
        // file system can clear bAllDeletable.
        const bool local = info->m_iType != OperateFileType::ArchiveSubFile
                           && info->m_iType != OperateFileType::ArchiveSubDir;
        if (local && bAllDeletable && !globalIsDeletablePath(info->m_strFilePath))
            bAllDeletable = false;
    }
    const bool several = sTreeItems.size() >= 2;
    // The branches go in order, so combinations resolve by precedence. A local archive with a
    // folder gives MultipleMixture. A local archive with an archive entry gives MultipleArchive,
    // and a plain file with an archive entry gives MultipleNorArchive.
    if (archive && normal)
        iSelectState = ChooseFileState::MultipleMixture;
    else if (normal)
        iSelectState = several ? ChooseFileState::MultipleNorArchive : ChooseFileState::SingleNorArchive;
    else if (archive)
        iSelectState = several ? ChooseFileState::MultipleArchive : ChooseFileState::SingleArchive;
    else if (inside)
        iSelectState = several ? ChooseFileState::MultipleInArchive : ChooseFileState::SingleInArchive;
}
