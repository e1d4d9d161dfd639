#pragma once

#include "model/file_info.h"
#include "model/tree_item.h"

#include <QList>
#include <QString>

#include <functional>

// What the pane asks of the panes around it. Each hook may be left empty; the shell fills them.
struct ArchiveViewHooks {
    // True while the preview pane is collapsed (empty: collapsed, so nothing is extracted for it).
    std::function<bool()> isPreviewCollapsed;
    // Shows a path in the preview pane (for a folder inside an archive, with its tree item). An archive
    // whose password the user just declined is listed without asking for it again (bAskPassword false).
    std::function<void(const QString& strPath, OperateFileType iType, const TreeItemPtr& sItem, bool bAskPassword)>
        previewFile;
    std::function<void()> clearPreview;
    // Says in the preview pane, in place of the entry at strPath, why it is not shown.
    std::function<void(const QString& strPath, const QString& strText)> previewNotice;
    // The pane chose what the toolbar acts on without selecting rows (a chosen-file list as it opens);
    // an empty list for nothing. Rows the pane selects itself reach the toolbar as the user's do.
    std::function<void(const QList<TreeItemPtr>& sItems)> selectionChanged;
    // The user changed the outline's selection; with no row selected the shown archive, if any, is what
    // the toolbar acts on.
    std::function<void(const QList<TreeItemPtr>& sSelectedRows)> rowSelectionChanged;
    // True while the toolbar acts on this pane's selection rather than another pane's (empty: it does).
    // Closing the content empties the toolbar's selection only then.
    std::function<bool()> ownsToolbarSelection;
    // Rows left the pane (taken off the chosen-file list, moved to the Trash): they are no longer anything
    // the toolbar acts on.
    std::function<void(const QList<TreeItemPtr>& sItems)> itemsRemoved;
    // An archive the user opens goes before a listing that only previews one: when such a listing holds
    // the engine it is stopped, `then` runs once the engine is free, and the answer is true. False (and
    // `then` is dropped) when nothing needs to make way.
    std::function<bool(std::function<void()> then)> makeWayForOpen;
};
