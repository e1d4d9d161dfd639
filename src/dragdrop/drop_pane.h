#pragma once

// What drag and drop asks of the pane whose rows are dragged out or dropped on: the folder and archive it
// shows, new rows for files a drop made, and taking away rows of files that left. The archive pane
// implements it, so drag and drop sits below the panes and never reaches up into one.

#include "model/tree_item.h"
#include "operations/operation_results.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class DropPane {
public:
    virtual ~DropPane() = default;

    // The pane itself: the drop choice panel belongs to it, and a job or panel that ends after the pane
    // went touches nothing of it.
    virtual QWidget* dropPaneWidget() = 0;
    // The outline's viewport, which the drop choice panel opens over.
    virtual QWidget* dropPanelAnchor() = 0;

    // ---- the shown folder ---------------------------------------------------------------------------
    // The local path the path control names (a folder, or the shown file); nullopt when it names none.
    virtual std::optional<QString> shownLocalPath() const = 0;
    // The item of the shown folder; null when nothing is shown.
    virtual TreeItemPtr shownFolderItem() const = 0;
    // True for the tree's root or the shown folder's item.
    virtual bool isShownFolderItem(const TreeItemPtr& item) const = 0;
    // The archive whose entries the pane shows, and the inner tar a listing unpacked for it.
    virtual QString shownArchivePath() const = 0;
    virtual QString shownTempTarPath() const = 0;
    // The pane's own whole copy of an entry of the shown archive (the one its preview shows), which a drag
    // hands over rather than extracting the entry again; empty when it has none.
    virtual QString wholeCopyOf(const FileInfo& entry) const = 0;

    // ---- rows ---------------------------------------------------------------------------------------
    // Rows to insert: new rows for the finished results of a drop on sDropItem (null when that row is
    // gone), where the pane shows their folder; a folder row that is not open is opened to show them.
    virtual void insertResultRows(const TreeItemPtr& sDropItem, const QList<ResultInfo>& results) = 0;
    // The results' sources to the Trash with the rows the pane shows of them.
    virtual void trashSourceRows(const QList<ResultInfo>& results) = 0;
    // Rows to remove: those of the given paths, where the pane shows them and they are still in its tree.
    virtual void removeRowsOfPaths(const QStringList& paths) = 0;
};

// A pane held past the call that gave it: empty once the pane is gone.
class DropPaneRef {
public:
    DropPaneRef() = default;
    DropPaneRef(DropPane* pane) : m_pane(pane), m_guard(pane ? pane->dropPaneWidget() : nullptr) {}
    DropPane* get() const { return m_guard ? m_pane : nullptr; }
    DropPane* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    DropPane* m_pane = nullptr;
    QPointer<QWidget> m_guard;
};
