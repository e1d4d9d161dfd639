/*
 * A gtest fixture that builds a scratch folder holding a subfolder, two archives and three text
 * files. It registers a fake listing for one of the archives and prepares an archive pane over the
 * folder, with a model tester watching the pane's model. Tests call showFolder or showArchive
 * first, then pick rows by their shown names with rowNamed and selectRows. They read the row
 * context menu back as text with menuText, or fetch one action from it with menuAction. Every
 * lookup by name searches only the direct children of the parent given.
 */
#pragma once

// The archive pane over a small folder, for its context menus and editing tests.

#include "browser_fixtures.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>
#include <QMenu>

#include <memory>

namespace browser_test {

// R/{Docs/{a/inner.txt, a.zip, b.zip, note.txt, taken.txt}}; a.zip lists dir/sub/f.txt, dir/g.txt, top.txt.
class Editing : public ::testing::Test {
protected:
    // Runs before each test. The files go on disk first; then the entries of a.zip are given by
    // the builder registered with the fake backend under the archive's full path.
    void SetUp() override
    {
        root = scratch("edit") + u'/';
        docs = root + "Docs";
        writeFile(docs + "/a/inner.txt");
        writeFile(docs + "/a.zip", "zip");
        writeFile(docs + "/b.zip", "zip");
        writeFile(docs + "/note.txt", "note");
        writeFile(docs + "/taken.txt", "taken");
        backend.builders[docs + "/a.zip"] = [](ZipTree& t) {
            EntryTreeBuilder b(t);
            b.add("dir/sub/f.txt", 3);
            b.add("dir/g.txt", 4);
            b.add("top.txt", 5);
        };
        pane.resize(800, 600);
        // Sorting by name fixes the row order that the expected menus and the hand-off lists
        // depend on.
        pane.m_iSortBy = SortBy::name;
        // Fatal reporting makes any breach of the model contract stop the test at once, whatever
        // the pane later does to the model.
        tester = std::make_unique<QAbstractItemModelTester>(pane.m_model,
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    void showFolder()
    {
        // The listing is waited for before returning. An ASSERT inside a void helper returns only
        // from the helper, so the calling test carries on after a failure.
        pane.autoJudgeShowContent(root, "Docs", OperateFileType::LocalDirectory, ContentSources::workspace);
        ASSERT_TRUE(waitLoaded(pane));
    }
    void showArchive()
    {
        pane.autoJudgeShowContent(root, "Docs/a.zip", OperateFileType::LocalArchiveFile, ContentSources::workspace);
        ASSERT_TRUE(waitLoaded(pane));
    }
    // Searches the direct children of parent linearly by their column-0 text and returns the first
    // match. It returns an invalid index when nothing matches, including while a folder's rows are
    // not loaded yet; tests poll for that with qWaitFor.
    QModelIndex rowNamed(const QString& name, const QModelIndex& parent = {}) const
    {
        for (int r = 0; r < pane.m_model->rowCount(parent); ++r)
            if (pane.m_model->data(pane.m_model->index(r, 0, parent)).toString() == name)
                return pane.m_model->index(r, 0, parent);
        return {};
    }
    // Clears the selection, then adds each named row as a whole row. setCurrentIndex also moves
    // the current row, so it ends on the last name. An empty list leaves nothing selected, and a
    // missing name fails the test and stops the selecting.
    void selectRows(const QStringList& names, const QModelIndex& parent = {})
    {
        pane.m_ctrlArchiveTable->selectionModel()->clearSelection();
        for (const QString& name : names) {
            const QModelIndex index = rowNamed(name, parent);
            ASSERT_TRUE(index.isValid()) << name.toStdString();
            pane.m_ctrlArchiveTable->selectionModel()->setCurrentIndex(
                index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    // The menu as the names of its actions, "|" for separators, "-" before a disabled entry.
    QString menuText()
    {
        // Asks for the menu the outline would show with no index and column -1, which reflects the
        // current selection. A null menu is reported as "(none)".
        QMenu* menu = pane.menuForItem(pane.m_ctrlArchiveTable, {}, -1);
        if (!menu)
            return QStringLiteral("(none)");
        QStringList parts;
        // Only top-level actions are listed, so a submenu appears under its own action name. For
        // example, a disabled entry named x is written as "-x".
        for (QAction* action : menu->actions())
            parts << (action->isSeparator() ? QStringLiteral("|")
                                            : (action->isEnabled() ? QString() : QStringLiteral("-")) + action->objectName());
        return parts.join(u' ');
    }
    QAction* menuAction(const QString& name)
    {
        // Searches the top level and one level of submenus; actions nested deeper are not found,
        // and the result is nullptr.
        QMenu* menu = pane.menuForItem(pane.m_ctrlArchiveTable, {}, -1);
        if (!menu)
            return nullptr;
        for (QAction* top : menu->actions()) {
            if (top->objectName() == name)
                return top;
            if (top->menu())
                for (QAction* sub : top->menu()->actions())
                    if (sub->objectName() == name)
                        return sub;
        }
        return nullptr;
    }
    TreeItemPtr itemNamed(const QString& name, const QModelIndex& parent = {})
    {
        return pane.m_model->itemFromIndex(rowNamed(name, parent));
    }

    QString root;
    QString docs;
    // The fake whose builders supply archive listings and whose extraction count and requests the
    // tests read.
    FakeBackend backend;
    ArchiveViewController pane;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

}  // namespace browser_test
