#pragma once

#include "model/tree_item.h"

#include <QAbstractItemView>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

// The selection that the toolbar's Compress, Extract and Test act on: the pane where the user last
// selected rows, its outline and the selected items. Panes and outlines are held weakly: a pane that
// goes away leaves an incomplete record, which the launch actions refuse.
struct UserSelectTableInfo {
    QPointer<QWidget> sViewController;
    QPointer<QAbstractItemView> sOutlineView;
    std::optional<QList<TreeItemPtr>> sSelectItems;

    void clearUp();
    // Takes each given item (by identity) out of the stored list once; items not stored change nothing.
    void removeItem(const QList<TreeItemPtr>& sRemoveItems);
    // Pane, outline and an item list (possibly empty) are all there.
    bool isUserSelectTableItems() const { return sViewController && sOutlineView && sSelectItems.has_value(); }
};

// The one selection record of the run (GUI thread only).
extern UserSelectTableInfo g_sCurSelectTableInfo;

// A pane reports a selection it made itself (after a listing, a chosen-file list, an add): stores it
// and enables the toolbar's Compress, Extract and Test by what it holds. An empty list disables all
// three and clears the record. Entries inside an archive stand for the archive the browser shows.
void globalUpdateSelectTableInfoAndState(QWidget* sViewController, QAbstractItemView* sOutlineView,
                                         const QList<TreeItemPtr>& sSelectItems);

// A pane reports the rows the user selected in its outline (a click, a context menu). With no row
// selected, the archive that the browser shows becomes the selection; without one everything is off.
void globalUpdateSelectTableInfoAndStateFromRows(QWidget* sViewController, QAbstractItemView* sOutlineView,
                                                 const QList<TreeItemPtr>& sSelectedRows);
