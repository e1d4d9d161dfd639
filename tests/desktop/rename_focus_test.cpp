// A refused rename under a window manager: the alert takes the focus from the window, which the name
// editor must not take as the end of another edit.

#include "browser/browser_fixtures.h"
#include "itemviews/outline_view.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace browser_test;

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

TEST(RenameUnderWindowManager, ARefusedNameGivesOneAlertThenTheEditorWithTheTypedText)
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
    ASSERT_TRUE(QTest::qWaitForWindowActive(&pane));
    pane.autoJudgeShowContent(root, "Docs", OperateFileType::LocalDirectory, ContentSources::workspace);
    ASSERT_TRUE(waitLoaded(pane));
    ZipOutlineView* table = pane.m_ctrlArchiveTable;

    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        table->setFocus();
        table->selectionModel()->setCurrentIndex(rowNamed(pane, "note.txt"),
                                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        pane.renameAtMenu();
        QLineEdit* editor = table->nameEditor();
        ASSERT_TRUE(editor);
        ASSERT_TRUE(QTest::qWaitFor([&] { return editor->hasFocus(); }));
        editor->selectAll();
        QTest::keyClicks(editor, c.typed);
        QTest::keyClick(editor, Qt::Key_Return);

        // One alert, which has the focus, and no editor behind it that could end again.
        ASSERT_TRUE(QTest::qWaitFor([] { return !visibleAlerts().isEmpty(); }));
        QMessageBox* alert = visibleAlerts().first();
        ASSERT_TRUE(QTest::qWaitForWindowActive(alert));
        settle();
        ASSERT_EQ(visibleAlerts().size(), 1);
        EXPECT_TRUE(alertText(*alert).contains(localizedString(c.alertKey)));
        EXPECT_FALSE(table->nameEditor());

        // OK: the alert goes, none follows it, and the name cell is open with what was typed.
        QTest::keyClick(alert, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return table->nameEditor() && table->nameEditor()->hasFocus(); }));
        settle();
        EXPECT_TRUE(visibleAlerts().isEmpty());
        editor = table->nameEditor();
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->text(), c.typed);
        EXPECT_EQ(editor->selectedText(), c.typed);

        // The same text given back unchanged asks nothing again: the old name stays.
        QTest::keyClick(editor, Qt::Key_Return);
        settle();
        EXPECT_TRUE(visibleAlerts().isEmpty());
        EXPECT_FALSE(table->nameEditor());
        EXPECT_TRUE(QFileInfo::exists(root + "Docs/note.txt"));
        EXPECT_EQ(QFile(root + "Docs/taken.txt").size(), 5);
    }
}
