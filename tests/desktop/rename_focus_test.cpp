// A refused rename under a window manager: the alert takes the focus from the window, which must not end
// another edit; once it is dismissed the rename is over.

#include "browser/browser_fixtures.h"
#include "itemviews/outline_view.h"
#include "model/memory_settings_store.h"
#include "model/settings_keys.h"
#include "support/wait_until.h"
#include "workspace/workspace_view_controller.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <functional>

using namespace browser_test;
using brambole::test::kWindowWaitMs;

namespace {

QList<QMessageBox*> visibleAlerts()
{
    QList<QMessageBox*> alerts;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            alerts << box;
    return alerts;
}

QModelIndex rowNamed(ArchiveViewController& pane, const QString& name)
{
    for (int r = 0; r < pane.m_model->rowCount(); ++r)
        if (pane.m_model->index(r, 0).data().toString() == name)
            return pane.m_model->index(r, 0);
    return {};
}

// Lets the window manager and the event loop play out whatever the last step set going.
void settle()
{
    QTest::qWait(600);
}

}  // namespace

// Starts a rename in the outline, types `typed` over the name and presses Return; then checks that one
// alert with the key's text comes, that the row shows its old name, and that after OK the rename is over:
// no cell open, no second alert.
static void refusedRenameEndsInOneAlert(ZipOutlineView* table, const std::function<void()>& startRename, const QString& typed,
                                 const char* alertKey, const QPersistentModelIndex& row, const QString& oldName)
{
    startRename();
    QLineEdit* editor = table->nameEditor();
    ASSERT_TRUE(editor);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->hasFocus(); }, kWindowWaitMs));
    editor->selectAll();
    QTest::keyClicks(editor, typed);
    QTest::keyClick(editor, Qt::Key_Return);

    // One alert, which has the focus, and no editor behind it that could end again.
    ASSERT_TRUE(QTest::qWaitFor([] { return !visibleAlerts().isEmpty(); }, kWindowWaitMs));
    QMessageBox* alert = visibleAlerts().first();
    ASSERT_TRUE(QTest::qWaitForWindowActive(alert, kWindowWaitMs));
    settle();
    ASSERT_EQ(visibleAlerts().size(), 1);
    EXPECT_TRUE(alertText(*alert).contains(localizedString(alertKey)));
    EXPECT_FALSE(table->nameEditor());
    EXPECT_EQ(row.data().toString(), oldName);

    // OK: the alert goes, none follows it, and the rename is over with the old name shown.
    QTest::keyClick(alert, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([] { return visibleAlerts().isEmpty(); }, kWindowWaitMs));
    settle();
    EXPECT_TRUE(visibleAlerts().isEmpty());
    EXPECT_FALSE(table->nameEditor());
    EXPECT_EQ(row.data().toString(), oldName);
}

TEST(RenameUnderWindowManager, ARefusedNameGivesOneAlertAndTheOldName)
{
    struct Case {
        const char* typed;
        const char* alertKey;
    };
    const Case cases[] = {
        {"taken.txt", "msg.nameIsToken1"},
        {"x/y.txt", "msg.nameNotAllowed"},
    };
    const QString root = scratch("rename-wm") + u'/';
    writeFile(root + "Docs/note.txt", "note");
    writeFile(root + "Docs/taken.txt", "taken");
    FakeBackend backend;
    ArchiveViewController pane;
    pane.resize(700, 400);
    pane.show();
    pane.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&pane, kWindowWaitMs));
    pane.autoJudgeShowContent(root, "Docs", OperateFileType::LocalDirectory, ContentSources::workspace);
    ASSERT_TRUE(waitLoaded(pane));
    ZipOutlineView* table = pane.m_ctrlArchiveTable;

    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        refusedRenameEndsInOneAlert(
            table,
            [&] {
                table->setFocus();
                table->selectionModel()->setCurrentIndex(
                    rowNamed(pane, "note.txt"), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                pane.renameAtMenu();
            },
            c.typed, c.alertKey, rowNamed(pane, "note.txt"), "note.txt");
        EXPECT_TRUE(QFileInfo::exists(root + "Docs/note.txt"));
        EXPECT_EQ(QFile(root + "Docs/taken.txt").size(), 5);
    }
}

// The workspace renames through the same cell.
TEST(RenameUnderWindowManager, TheWorkspaceToo)
{
    const QString root = scratch("rename-wm-workspace") + u'/';
    QDir().mkpath(root + "Top/Docs");
    QDir().mkpath(root + "Top/Taken");
    auto store = std::make_unique<MemorySettingsStore>();
    store->setStringList(UserWorkspaceDirKey::groupkey, {root + "Top"});
    setSettingsStore(std::move(store));
    WorkspaceViewController pane;
    pane.resize(300, 400);
    pane.show();
    pane.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&pane, kWindowWaitMs));
    pane.initData(true);
    ZipOutlineView* table = pane.m_ctrlWorkspaceTable;
    ASSERT_TRUE(QTest::qWaitFor([&] { return table->model()->rowCount() == 1; }, kWindowWaitMs));
    const QModelIndex top = table->model()->index(0, 0);
    table->expand(top);
    ASSERT_TRUE(QTest::qWaitFor([&] { return table->model()->rowCount(top) == 2; }, kWindowWaitMs));
    QModelIndex docs;
    for (int r = 0; r < 2; ++r)
        if (table->model()->index(r, 0, top).data().toString() == "Docs")
            docs = table->model()->index(r, 0, top);
    ASSERT_TRUE(docs.isValid());
    refusedRenameEndsInOneAlert(
        table,
        [&] {
            table->setFocus();
            table->selectionModel()->setCurrentIndex(docs, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            pane.renameWorkspace();
        },
        "Taken", "msg.nameIsToken1", docs, "Docs");
    EXPECT_TRUE(QFileInfo(root + "Top/Docs").isDir());
}
