/*
 * Settings are swapped for an in-memory store before the pane exists, so the pane reads and writes
 * its stored workspace folders there. startWith writes a folder list and then runs the pane's
 * start-up read, and the row helpers find rows by their shown name, reading an unread folder
 * first.
 */
#pragma once

// The workspace pane on a sample folder, with the settings in memory.

#include "model/memory_settings_store.h"
#include "model/settings_keys.h"
#include "workspace/workspace_model.h"
#include "workspace/workspace_view_controller.h"
#include "workspace_fixtures.h"

#include <QMenu>

namespace workspace_test {

inline MemorySettingsStore* installMemoryStore()
{
    auto store = std::make_unique<MemorySettingsStore>();
    // The raw pointer is taken before the move, since store is empty afterwards.
    MemorySettingsStore* raw = store.get();
    setSettingsStore(std::move(store));
    return raw;
}

struct WorkspacePaneTest : testing::Test {
    SampleFolder folder;
    // Declared before pane, so the memory store is installed before the pane is constructed.
    MemorySettingsStore* store = installMemoryStore();
    WorkspaceViewController pane;

    void SetUp() override
    {
        pane.resize(300, 500);
        pane.show();
    }

    void startWith(const QStringList& roots)
    {
        store->setStringList(UserWorkspaceDirKey::groupkey, roots);
        pane.initData(true);
    }
    WorkspaceModel& model() { return *pane.m_model; }
    QModelIndex rootRow(int r) { return model().index(r, 0); }
    QModelIndex childRow(const QModelIndex& parent, const QString& name)
    {
        // A folder already read is searched at once; a read that does not end in time fails the
        // test, but the search still runs.
        if (model().canFetchMore(parent) || model().isReading(parent)) {
            EXPECT_TRUE(readFolder(model(), parent));
        }
        for (int r = 0; r < model().rowCount(parent); ++r)
            if (model().index(r, 0, parent).data().toString() == name)
                return model().index(r, 0, parent);
        ADD_FAILURE() << "no row " << name.toStdString();
        return {};
    }
    void select(const QList<QModelIndex>& rows)
    {
        auto* selection = pane.m_ctrlWorkspaceTable->selectionModel();
        selection->clearSelection();
        for (const QModelIndex& r : rows)
            selection->select(r, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // NoUpdate makes the last row current without changing the selection just set.
        if (!rows.isEmpty())
            selection->setCurrentIndex(rows.last(), QItemSelectionModel::NoUpdate);
    }
    QMenu* menuFor(const QModelIndex& row)
    {
        select({row});
        return pane.menuForItem(pane.m_ctrlWorkspaceTable, row, row.row());
    }
};

}  // namespace workspace_test
