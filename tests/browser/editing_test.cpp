// The archive pane's context menus and editing: the menu by selection, the header menu, in-place
// rename, new files and folders, comments and refresh.

#include "dialogs/comment_view_controller.h"
#include "itemviews/name_editing.h"
#include "itemviews/selection_paths.h"
#include "itemviews/share_services.h"
#include "platform/comment_store.h"
#include "browser_fixtures.h"
#include "support/scratch_mount.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QLineEdit>
#include <QMenu>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

using namespace browser_test;

namespace {

// R/{Docs/{a/inner.txt, a.zip, b.zip, note.txt, taken.txt}}; a.zip lists dir/sub/f.txt, dir/g.txt, top.txt.
class Editing : public ::testing::Test {
protected:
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
        pane.m_iSortBy = SortBy::name;
        tester = std::make_unique<QAbstractItemModelTester>(pane.m_model,
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    void showFolder()
    {
        pane.autoJudgeShowContent(root, "Docs", OperateFileType::LocalDirectory, ContentSources::workspace);
        ASSERT_TRUE(waitLoaded(pane));
    }
    void showArchive()
    {
        pane.autoJudgeShowContent(root, "Docs/a.zip", OperateFileType::LocalArchiveFile, ContentSources::workspace);
        ASSERT_TRUE(waitLoaded(pane));
    }
    QModelIndex rowNamed(const QString& name, const QModelIndex& parent = {}) const
    {
        for (int r = 0; r < pane.m_model->rowCount(parent); ++r)
            if (pane.m_model->data(pane.m_model->index(r, 0, parent)).toString() == name)
                return pane.m_model->index(r, 0, parent);
        return {};
    }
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
        QMenu* menu = pane.menuForItem(pane.m_ctrlArchiveTable, {}, -1);
        if (!menu)
            return QStringLiteral("(none)");
        QStringList parts;
        for (QAction* action : menu->actions())
            parts << (action->isSeparator() ? QStringLiteral("|")
                                            : (action->isEnabled() ? QString() : QStringLiteral("-")) + action->objectName());
        return parts.join(u' ');
    }
    QAction* menuAction(const QString& name)
    {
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
    FakeBackend backend;
    ArchiveViewController pane;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

// Keeps comments in memory; a path listed in refused cannot take one.
class MemoryComments : public platform::CommentStore {
public:
    MemoryComments() { platform::setCommentStore(this); }
    ~MemoryComments() override { platform::setCommentStore(nullptr); }
    std::optional<QString> readComment(const QString& path) override
    {
        return comments.contains(path) ? std::optional<QString>(comments.value(path)) : std::nullopt;
    }
    bool writeComment(const QString& path, const QString& comment, QString*) override
    {
        if (refused.contains(path))
            return false;
        comments.insert(path, comment);
        return true;
    }
    QHash<QString, QString> comments;
    QStringList refused;
};

}  // namespace

TEST_F(Editing, ContextMenuFollowsWhatIsSelected)
{
    const QString localSingle = "compressMenu | packageMenu | moveToTrashAtMenu | newMenu | quickLookAtMenu "
                                "renameAtMenu commentAtMenu refreshAtMenu shareMenu | showInFinderAtMenu";
    const QString localMany = "compressMenu | packageMenu | moveToTrashAtMenu | shareMenu | showInFinderAtMenu";
    const QString archiveSingle = "extractMenu | moveToTrashAtMenu | newMenu | quickLookAtMenu renameAtMenu "
                                  "commentAtMenu refreshAtMenu shareMenu | showInFinderAtMenu";
    struct Case {
        const char* name;
        QStringList rows;
        QString menu;
    };
    showFolder();
    const Case local[] = {
        {"nothing selected in a folder", {}, "refreshAtMenu newMenu"},
        {"one file", {"note.txt"}, localSingle},
        {"one folder", {"a"}, localSingle},
        {"two files", {"note.txt", "taken.txt"}, localMany},
        {"one archive", {"a.zip"}, archiveSingle},
        {"two archives", {"a.zip", "b.zip"},
         "extractMenu | packageMenu | moveToTrashAtMenu | shareMenu | showInFinderAtMenu"},
        {"archive and folder", {"a", "a.zip"}, localMany},
    };
    for (const Case& c : local) {
        SCOPED_TRACE(c.name);
        selectRows(c.rows);
        EXPECT_EQ(menuText(), c.menu);
    }

    // A folder and a row inside it count as the folder alone: the single-item entries are there.
    // The folder's rows are read off the GUI thread.
    pane.m_ctrlArchiveTable->expand(rowNamed("a"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowNamed("inner.txt", rowNamed("a")).isValid(); }, 20000));
    selectRows({"a"});
    pane.m_ctrlArchiveTable->selectionModel()->select(rowNamed("inner.txt", rowNamed("a")),
                                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(menuText(), localSingle);

    showArchive();
    const Case inside[] = {
        {"nothing selected in an archive", {}, "(none)"},
        {"a file inside", {"top.txt"}, "allFilesMenu | chosenItemsMenu | quickLookArchiveFileAtMenu"},
        {"a folder inside", {"dir"}, "allFilesMenu | chosenItemsMenu"},
        {"several inside", {"dir", "top.txt"}, "allFilesMenu | chosenItemsMenu"},
    };
    for (const Case& c : inside) {
        SCOPED_TRACE(c.name);
        selectRows(c.rows);
        EXPECT_EQ(menuText(), c.menu);
    }

    // A list of chosen files: no Trash, no New, no Refresh; Remove only for the list's own entries.
    EXPECT_TRUE(showChosenFiles(pane, {docs + "/note.txt", docs + "/a"}));
    selectRows({});
    EXPECT_EQ(menuText(), "addAtMenu");
    selectRows({"note.txt"});
    EXPECT_EQ(menuText(), "compressMenu | packageMenu | removeAtMenu addAtMenu | quickLookAtMenu renameAtMenu "
                          "commentAtMenu shareMenu | showInFinderAtMenu");
    pane.m_ctrlArchiveTable->expand(rowNamed("a"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowNamed("inner.txt", rowNamed("a")).isValid(); }, 20000));
    selectRows({"inner.txt"}, rowNamed("a"));
    EXPECT_EQ(menuText(), "compressMenu | packageMenu | addAtMenu | quickLookAtMenu renameAtMenu commentAtMenu "
                          "shareMenu | showInFinderAtMenu");
}

TEST(SelectionPaths, AFolderStandsForEverythingBelowIt)
{
    ZipTree tree;
    EntryTreeBuilder b(tree);
    const TreeItemPtr dir = b.add("dir/");
    const TreeItemPtr sub = b.add("dir/sub/");
    const TreeItemPtr deep = b.add("dir/sub/f.txt");
    const TreeItemPtr g = b.add("dir/g.txt");
    const TreeItemPtr top = b.add("top.txt");
    QStringList paths;
    globalGetUserSelectFileFromTable({dir, sub, deep, g, top}, paths);
    EXPECT_EQ(paths, (QStringList{"dir", "top.txt"}));
    globalGetUserSelectFileFromTable({sub, g, top}, paths);
    EXPECT_EQ(paths, (QStringList{"dir/sub", "dir/g.txt", "top.txt"}));
}

TEST_F(Editing, HeaderMenuShowsAndHidesTheOptionalColumns)
{
    QMenu* menu = pane.menuForColumn(pane.m_ctrlArchiveTable, 0);
    QStringList names;
    for (QAction* action : menu->actions()) {
        names << action->objectName();
        EXPECT_TRUE(action->isChecked());
    }
    EXPECT_EQ(names, (QStringList{"CheckModifyTimeAtMenu", "CheckSizeAtMenu", "CheckKindAtMenu", "CheckCommentAtMenu"}));
    menu->actions()[1]->trigger();
    EXPECT_TRUE(pane.m_ctrlArchiveTable->isColumnHidden(int(ColumnIdentifier::size)));
    menu = pane.menuForColumn(pane.m_ctrlArchiveTable, 3);
    EXPECT_FALSE(menu->actions()[1]->isChecked());
    menu->actions()[1]->trigger();
    EXPECT_FALSE(pane.m_ctrlArchiveTable->isColumnHidden(int(ColumnIdentifier::size)));

    // Columns are found by their identifiers; one the outline lacks counts as hidden and never toggles.
    struct Case {
        ColumnIdentifier identifier;
        std::optional<int> column;
    };
    const Case cases[] = {
        {ColumnIdentifier::fileName, 0}, {ColumnIdentifier::modifyTime, 1}, {ColumnIdentifier::size, 2},
        {ColumnIdentifier::kind, 3},     {ColumnIdentifier::comment, 4},    {ColumnIdentifier(5), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.identifier));
        EXPECT_EQ(pane.getTableColumn(c.identifier), c.column);
        EXPECT_EQ(pane.isColumnHidden(c.identifier), !c.column);
    }
    auto hiddenColumns = [&] {
        QList<int> hidden;
        for (int column = 0; column < pane.m_model->columnCount(); ++column)
            if (pane.m_ctrlArchiveTable->isColumnHidden(column))
                hidden << column;
        return hidden;
    };
    const QList<int> before = hiddenColumns();
    pane.toggleColumn(ColumnIdentifier(5));
    EXPECT_EQ(hiddenColumns(), before);
    pane.toggleColumn(ColumnIdentifier::fileName);
    EXPECT_FALSE(pane.m_ctrlArchiveTable->isColumnHidden(0)) << "the name column always stays";
}

TEST_F(Editing, RenameOutcomes)
{
    showFolder();
    struct Case {
        const char* name;
        const char* from;
        QString typed;
        bool renamed;
        const char* alertKey;  // nullptr: no alert
    };
    const QString tooLong(300, u'n');
    const Case cases[] = {
        // Empty text: the old name stays. Nothing but an extension (its own or another) is refused, and
        // said why: a dot-name would hide the file.
        {"empty text", "note.txt", "", false, nullptr},
        {"only the extension", "note.txt", ".txt", false, "msg.nameOnlyExtension"},
        {"only another extension", "note.txt", ".md", false, "msg.nameOnlyExtension"},
        {"a dot-file name", "note.txt", ".gitignore", false, "msg.nameOnlyExtension"},
        {"a compound extension alone", "note.txt", ".tar.gz", false, "msg.nameOnlyExtension"},
        {"unchanged", "note.txt", "note.txt", false, nullptr},
        {"taken", "note.txt", "taken.txt", false, "msg.nameIsToken1"},
        {"a slash", "note.txt", "x/y.txt", false, "msg.nameNotAllowed"},
        {"dot dot", "note.txt", "..", false, "msg.nameNotAllowed"},
        {"too long", "note.txt", tooLong, false, "msg.nameNotAllowed"},
        {"new name", "note.txt", "plan.txt", true, nullptr},
        {"case only", "plan.txt", "Plan.txt", true, nullptr},
        {"to an archive name", "Plan.txt", "plan.zip", true, nullptr},
        {"an extension alone, from an archive", "plan.zip", ".md", false, "msg.nameOnlyExtension"},
        {"a name with a leading dot and more", "plan.zip", ".plan.md", true, nullptr},
        {"and back to a plain name", ".plan.md", "plan.zip", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TreeItemPtr item = itemNamed(c.from);
        ASSERT_TRUE(item);
        const QByteArray before = QFile(docs + "/taken.txt").exists() ? QByteArray("taken") : QByteArray();
        EXPECT_EQ(globalEditTableItemText(pane.m_ctrlArchiveTable, item, c.typed), c.renamed);
        QMessageBox* alert = visibleAlert(pane);
        if (c.alertKey) {
            ASSERT_TRUE(alert);
            EXPECT_TRUE(alertText(*alert).contains(localizedString(c.alertKey)));
            alert->close();
        } else {
            EXPECT_FALSE(alert);
        }
        const QString target = docs + u'/' + c.typed;
        if (c.renamed) {
            EXPECT_FALSE(QFileInfo::exists(docs + u'/' + c.from));
            EXPECT_TRUE(QFileInfo::exists(target));
            EXPECT_EQ(item->getItemData()->m_strFilePath, target);
            EXPECT_EQ(pane.m_model->data(pane.m_model->indexForItem(item)).toString(), c.typed);
        } else {
            EXPECT_TRUE(QFileInfo::exists(docs + u'/' + c.from));
            EXPECT_EQ(item->getItemData()->m_strFilePath, docs + u'/' + c.from);
        }
        EXPECT_EQ(before, QByteArray("taken"));  // the taken file is never replaced
    }
    EXPECT_EQ(itemNamed("plan.zip")->getItemData()->m_iType, OperateFileType::LocalArchiveFile);
}

// A dot-file the user chose is shown in the list: ending its rename with its name as it was does
// nothing, though that name is nothing but an extension; another such name is refused with the reason.
TEST_F(Editing, AChosenDotFileKeptAsItWasIsNoRefusal)
{
    writeFile(docs + "/.profile", "profile");
    ASSERT_TRUE(showChosenFiles(pane, {docs + "/.profile"}));
    const TreeItemPtr item = itemNamed(".profile");
    ASSERT_TRUE(item);
    EXPECT_FALSE(globalEditTableItemText(pane.m_ctrlArchiveTable, item, ".profile"));
    EXPECT_FALSE(visibleAlert(pane));
    EXPECT_FALSE(globalEditTableItemText(pane.m_ctrlArchiveTable, item, ".md"));
    QMessageBox* alert = visibleAlert(pane);
    ASSERT_TRUE(alert);
    EXPECT_TRUE(alertText(*alert).contains(localizedString("msg.nameOnlyExtension")));
    alert->close();
    EXPECT_TRUE(QFileInfo::exists(docs + "/.profile"));
}

// A rename the file system refuses says why, after the item's name.
TEST_F(Editing, ARenameTheFileSystemRefusesSaysWhy)
{
    brambole::test::ScratchMount readOnly((root + "Fixed").toStdString());
    if (!readOnly.mounted())
        GTEST_SKIP() << "mounting a file system needs root";
    writeFile(root + "Fixed/pack.zip", "zip");
    ASSERT_TRUE(readOnly.makeReadOnly());
    pane.autoJudgeShowContent(root, "Fixed", OperateFileType::LocalDirectory, ContentSources::workspace);
    ASSERT_TRUE(waitLoaded(pane));
    const TreeItemPtr item = itemNamed("pack.zip");
    ASSERT_TRUE(item);
    EXPECT_FALSE(globalEditTableItemText(pane.m_ctrlArchiveTable, item, "pack.txt"));
    QMessageBox* alert = visibleAlert(pane);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alertText(*alert), localizedString("msg.renameFail") + u'\n'
                                     + localizedString("msg.renameFailReason").arg("pack.zip", strerror(EROFS)));
    alert->close();
    EXPECT_TRUE(QFileInfo::exists(root + "Fixed/pack.zip"));
}

TEST_F(Editing, RenamingInTheCellSelectsTheNameAndEnterOrEscapeEndsIt)
{
    showFolder();
    selectRows({"note.txt"});
    ASSERT_TRUE(menuAction("renameAtMenu"));
    menuAction("renameAtMenu")->trigger();
    QLineEdit* editor = pane.m_ctrlArchiveTable->nameEditor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->text(), "note.txt");
    EXPECT_EQ(editor->selectedText(), "note");
    QTest::keyClick(editor, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(QFileInfo::exists(docs + "/note.txt"));
    EXPECT_FALSE(pane.m_sEditTableItem.lock());

    pane.renameAtMenu();
    editor = pane.m_ctrlArchiveTable->nameEditor();
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor, "memo");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(QFileInfo::exists(docs + "/memo.txt"));
    EXPECT_FALSE(QFileInfo::exists(docs + "/note.txt"));
    QList<FileInfoPtr> selection;
    pane.globalGetUserSelectFileInfoFromTable(selection);
    ASSERT_EQ(selection.size(), 1);
    EXPECT_EQ(selection.first()->m_strFilePath, docs + "/memo.txt");
}

// Closing the content while a name is open for typing forgets the item being renamed: nothing that
// ends the edit afterwards renames it.
TEST_F(Editing, ClosingTheContentForgetsTheItemBeingRenamed)
{
    showFolder();
    selectRows({"note.txt"});
    pane.renameAtMenu();
    ASSERT_TRUE(pane.m_ctrlArchiveTable->nameEditor());
    ASSERT_TRUE(pane.m_sEditTableItem.lock());
    pane.closeContentView();
    EXPECT_FALSE(pane.m_sEditTableItem.lock());
    QCoreApplication::processEvents();
    EXPECT_TRUE(QFileInfo::exists(docs + "/note.txt"));
}

// A refused rename is over once it is told: the row shows its record's name again, no cell opens again
// and no second alert follows.
TEST_F(Editing, ARefusedRenameShowsTheOldNameAndEnds)
{
    showFolder();
    struct Case {
        const char* typed;
        const char* alertKey;
    };
    const Case cases[] = {
        {"taken.txt", "msg.nameIsToken1"},
        {"x/y.txt", "msg.nameNotAllowed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        selectRows({"note.txt"});
        pane.renameAtMenu();
        QLineEdit* editor = pane.m_ctrlArchiveTable->nameEditor();
        ASSERT_TRUE(editor);
        editor->selectAll();
        QTest::keyClicks(editor, c.typed);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        QMessageBox* alert = visibleAlert(pane);
        ASSERT_TRUE(alert);
        EXPECT_TRUE(alertText(*alert).contains(localizedString(c.alertKey)));
        EXPECT_EQ(pane.m_model->data(rowNamed("note.txt")).toString(), "note.txt");
        alert->close();
        QTest::qWait(50);
        EXPECT_FALSE(pane.m_ctrlArchiveTable->nameEditor());
        EXPECT_FALSE(visibleAlert(pane));
        EXPECT_FALSE(pane.m_sEditTableItem.lock());
        EXPECT_TRUE(rowNamed("note.txt").isValid());
        EXPECT_TRUE(QFileInfo::exists(docs + "/note.txt"));
        EXPECT_EQ(QFile(docs + "/taken.txt").size(), 5);
    }
}

TEST_F(Editing, RenamedFolderTakesTheRowsReadBelowIt)
{
    showFolder();
    pane.m_ctrlArchiveTable->expand(rowNamed("a"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowNamed("inner.txt", rowNamed("a")).isValid(); }));
    const TreeItemPtr inner = itemNamed("inner.txt", rowNamed("a"));
    ASSERT_TRUE(globalEditTableItemText(pane.m_ctrlArchiveTable, itemNamed("a"), "b"));
    EXPECT_EQ(inner->getItemData()->m_strFilePath, docs + "/b/inner.txt");
}

TEST_F(Editing, NewFilesAndFoldersAppearWhereTheClickPointsAndOpenForTyping)
{
    showFolder();
    // Nothing selected: in the shown folder, as the last row.
    selectRows({});
    pane.createNewTextFileAtMenu();
    EXPECT_TRUE(QFileInfo(docs + "/new file.txt").isFile());
    const int last = pane.m_model->rowCount() - 1;
    EXPECT_EQ(pane.m_model->data(pane.m_model->index(last, 0)).toString(), "new file.txt");
    ASSERT_TRUE(pane.m_ctrlArchiveTable->nameEditor());
    EXPECT_EQ(pane.m_ctrlArchiveTable->nameEditor()->selectedText(), "new file");
    // The row read again (its details, its icon) leaves the name as selected, and what is typed replaces it.
    pane.m_model->reloadTreeItem(pane.m_model->itemFromIndex(pane.m_model->index(last, 0)));
    QCoreApplication::processEvents();
    EXPECT_EQ(pane.m_ctrlArchiveTable->nameEditor()->selectedText(), "new file");
    QTest::keyClicks(pane.m_ctrlArchiveTable->nameEditor(), "plan");
    pane.m_model->reloadTreeItem(pane.m_model->itemFromIndex(pane.m_model->index(last, 0)));
    EXPECT_EQ(pane.m_ctrlArchiveTable->nameEditor()->text(), "plan.txt");
    QTest::keyClick(pane.m_ctrlArchiveTable->nameEditor(), Qt::Key_Escape);
    selectRows({});
    pane.createNewTextFileAtMenu();
    EXPECT_TRUE(QFileInfo(docs + "/new file 2.txt").isFile());
    QTest::keyClick(pane.m_ctrlArchiveTable->nameEditor(), Qt::Key_Escape);

    // A selected file: in its folder, right below it.
    selectRows({"note.txt"});
    const int noteRow = rowNamed("note.txt").row();
    pane.createNewFloderAtMenu();
    EXPECT_TRUE(QFileInfo(docs + "/new folder").isDir());
    EXPECT_EQ(pane.m_model->data(pane.m_model->index(noteRow + 1, 0)).toString(), "new folder");
    EXPECT_EQ(pane.m_ctrlArchiveTable->nameEditor()->selectedText(), "new folder");
    QTest::keyClick(pane.m_ctrlArchiveTable->nameEditor(), Qt::Key_Escape);

    // A collapsed folder: opened, read from disk, and the new row opened for typing once it is in.
    selectRows({"a"});
    pane.createNewFloderAtMenu();
    EXPECT_TRUE(QFileInfo(docs + "/a/new folder").isDir());
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane.m_ctrlArchiveTable->nameEditor() != nullptr; }));
    EXPECT_TRUE(pane.m_ctrlArchiveTable->isExpanded(rowNamed("a")));
    EXPECT_EQ(pane.m_ctrlArchiveTable->nameEditor()->text(), "new folder");
}

// Several new rows: at the end of a folder in the order given; after a file each directly below the file,
// so that a later one stands between the file and the earlier ones. The items come back in the order of
// the records either way, all selected.
TEST_F(Editing, SeveralNewRowsLandAsTheAnchorSays)
{
    struct Case {
        const char* what;
        QString anchorName;  // empty: the shown folder
        QStringList shown;   // the rows from the anchor's next row on
    };
    const Case cases[] = {
        {"at the end of the shown folder", QString(), {"end1.txt", "end2.txt", "end3.txt"}},
        {"after a file row", "note.txt", {"after3.txt", "after2.txt", "after1.txt", "taken.txt"}},
    };
    showFolder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString prefix = c.anchorName.isEmpty() ? "end" : "after";
        QList<FileInfoPtr> records;
        for (int i = 1; i <= 3; ++i) {
            auto info = std::make_shared<FileInfo>();
            info->m_strFilePath = docs + "/" + prefix + QString::number(i) + ".txt";
            info->m_iType = OperateFileType::LocalNormalFile;
            records << info;
        }
        const TreeItemPtr anchor = c.anchorName.isEmpty() ? pane.m_model->showItem()
                                                          : pane.m_model->itemFromIndex(rowNamed(c.anchorName));
        ASSERT_TRUE(anchor);
        const QList<TreeItemPtr> added = pane.insertNewItemInTable(anchor, records);
        ASSERT_EQ(added.size(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(added[i]->getItemData(), records[i]);
        const int first = c.anchorName.isEmpty() ? pane.m_model->rowCount() - 3 : rowNamed(c.anchorName).row() + 1;
        QStringList shown;
        for (int r = first; r < first + int(c.shown.size()) && r < pane.m_model->rowCount(); ++r)
            shown << pane.m_model->data(pane.m_model->index(r, 0)).toString();
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(pane.m_ctrlArchiveTable->selectionModel()->selectedRows().size(), 3);
    }
}

// New rows for a folder that is not open: the folder is read again from disk and opened, and the rows
// found there are selected. Only a new item made from the menu opens for typing; a file put there by
// another road is not renamed.
TEST_F(Editing, NewRowsInAClosedFolderAreReadFromDiskAndSelected)
{
    showFolder();
    writeFile(docs + "/a/copied.txt", "copied");
    auto info = std::make_shared<FileInfo>();
    info->m_strFilePath = docs + "/a/copied.txt";
    info->m_iType = OperateFileType::LocalNormalFile;
    const TreeItemPtr folder = itemNamed("a");
    ASSERT_TRUE(folder);
    ASSERT_FALSE(pane.m_ctrlArchiveTable->isExpanded(rowNamed("a")));
    EXPECT_TRUE(pane.insertNewItemInTable(folder, {info}).isEmpty()) << "the rows come with the read";
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowNamed("copied.txt", rowNamed("a")).isValid(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return pane.selectedFilePaths() == QStringList{docs + "/a/copied.txt"}; }));
    EXPECT_TRUE(pane.m_ctrlArchiveTable->isExpanded(rowNamed("a")));
    QCoreApplication::processEvents();
    EXPECT_FALSE(pane.m_ctrlArchiveTable->nameEditor());
}

// The image hand-off takes the selected images and PDF files, in row order, every selected row counting
// (an image inside a selected folder too; folders are not entered); inside an archive their copies,
// extracting those that have none yet.
TEST_F(Editing, TheImageHandOffListsTheSelectedImagesAndPdfs)
{
    writeFile(docs + "/p.png");
    writeFile(docs + "/d.pdf");
    writeFile(docs + "/a/in.jpg");
    writeFile(docs + "/img.zip", "zip");
    backend.builders[docs + "/img.zip"] = [](ZipTree& t) {
        EntryTreeBuilder b(t);
        b.add("x.png", 1);
        b.add("y.pdf", 2);
        b.add("z.txt", 3);
        b.add("pics/w.jpg", 4);
    };
    QSignalSpy handed(&pane, &ArchiveViewController::imageProcessWindowRequested);
    showFolder();
    const struct {
        const char* why;
        QStringList selected;
        QStringList images;
    } local[] = {
        {"images and PDFs among other files and a folder", {"p.png", "note.txt", "d.pdf", "a"},
         {docs + "/d.pdf", docs + "/p.png"}},
        {"no image", {"note.txt"}, {}},
    };
    for (const auto& r : local) {
        SCOPED_TRACE(r.why);
        handed.clear();
        selectRows(r.selected);
        pane.imageProcessAtMenu();
        ASSERT_EQ(handed.count(), 1);
        EXPECT_EQ(handed.first().first().toStringList(), r.images);
    }
    // A selected folder and the image directly inside it: the image is handed over, the folder not.
    const QModelIndex folder = rowNamed("a");
    pane.m_ctrlArchiveTable->expand(folder);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowNamed("in.jpg", folder).isValid(); }));
    handed.clear();
    selectRows({"a", "p.png"});
    pane.m_ctrlArchiveTable->selectionModel()->select(rowNamed("in.jpg", folder),
                                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    pane.imageProcessAtMenu();
    ASSERT_EQ(handed.count(), 1);
    EXPECT_EQ(handed.first().first().toStringList(), (QStringList{docs + "/a/in.jpg", docs + "/p.png"}));
    pane.m_ctrlArchiveTable->collapse(folder);

    pane.autoJudgeShowContent(root, "Docs/img.zip", OperateFileType::LocalArchiveFile, ContentSources::workspace);
    ASSERT_TRUE(waitLoaded(pane));
    const int extractionsBefore = backend.extractions;
    const struct {
        const char* why;
        int extractions;  // extractions made for the hand-off
    } inside[] = {
        {"no copies yet: extracted, then handed over", 1},
        {"copies there: handed over at once", 0},
    };
    for (const auto& r : inside) {
        SCOPED_TRACE(r.why);
        handed.clear();
        const int before = backend.extractions;
        const QModelIndex pics = rowNamed("pics");
        pane.m_ctrlArchiveTable->expand(pics);
        selectRows({"x.png", "pics", "y.pdf", "z.txt"});
        pane.m_ctrlArchiveTable->selectionModel()->select(rowNamed("w.jpg", pics),
                                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        pane.imageProcessAtMenu();
        if (r.extractions) {
            EXPECT_EQ(handed.count(), 0);
        }
        ASSERT_TRUE(handed.count() == 1 || handed.wait(10000));
        EXPECT_EQ(backend.extractions - before, r.extractions);
        // In row order: the image inside the selected folder comes between the folder's row and y.pdf.
        const QStringList copies = handed.first().first().toStringList();
        ASSERT_EQ(copies.size(), 3);
        EXPECT_TRUE(copies[0].endsWith("/pics/w.jpg") && QFileInfo(copies[0]).isFile()) << copies[0].toStdString();
        EXPECT_TRUE(copies[1].endsWith("/x.png") && QFileInfo(copies[1]).isFile()) << copies[1].toStdString();
        EXPECT_TRUE(copies[2].endsWith("/y.pdf") && QFileInfo(copies[2]).isFile()) << copies[2].toStdString();
    }
    EXPECT_EQ(backend.extractRequests.at(extractionsBefore).sSpecifyFiles.size(), 3);
}

TEST_F(Editing, CommentsChangeTheRowOnlyWhenWritten)
{
    MemoryComments store;
    store.comments.insert(docs + "/note.txt", "old");
    store.refused << docs + "/taken.txt";
    showFolder();

    selectRows({"note.txt"});
    pane.commentAtMenu();
    auto* editor = pane.findChild<CommentViewController*>();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->m_ctrlCommentText->text(), "old");
    editor->m_ctrlCommentText->setText("new text");
    editor->clickOKButton();
    EXPECT_EQ(store.comments.value(docs + "/note.txt"), "new text");
    EXPECT_EQ(itemNamed("note.txt")->getItemData()->m_strComment.toString(), "new text");
    QCoreApplication::processEvents();

    selectRows({"taken.txt"});
    pane.commentAtMenu();
    editor = nullptr;
    for (auto* e : pane.findChildren<CommentViewController*>())
        if (e->isVisible())
            editor = e;
    ASSERT_TRUE(editor);
    editor->m_ctrlCommentText->setText("refused");
    editor->clickOKButton();
    EXPECT_TRUE(itemNamed("taken.txt")->getItemData()->m_strComment.toString().isEmpty());
    QMessageBox* alert = visibleAlert(pane);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alertText(*alert), localizedString("msg.commentFail"));
    alert->close();
}

TEST_F(Editing, RefreshReadsTheFolderOfTheSelection)
{
    showFolder();
    pane.m_ctrlArchiveTable->expand(rowNamed("a"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowNamed("inner.txt", rowNamed("a")).isValid(); }));
    writeFile(docs + "/a/added.txt");
    writeFile(docs + "/added-top.txt");

    // A file inside an open folder: that folder is read again.
    selectRows({"inner.txt"}, rowNamed("a"));
    pane.refreshAtMenu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowNamed("added.txt", rowNamed("a")).isValid(); }));
    EXPECT_FALSE(rowNamed("added-top.txt").isValid());

    // A closed folder: nothing now.
    pane.m_ctrlArchiveTable->collapse(rowNamed("a"));
    writeFile(docs + "/a/later.txt");
    selectRows({"a"});
    pane.refreshAtMenu();
    QCoreApplication::processEvents();
    EXPECT_FALSE(rowNamed("later.txt", rowNamed("a")).isValid());

    // Nothing selected: the whole listing.
    selectRows({});
    pane.refreshAtMenu();
    ASSERT_TRUE(rowNamed("added-top.txt").isValid() || waitLoaded(pane));
    EXPECT_TRUE(rowNamed("added-top.txt").isValid());
}

TEST(ShareServices, CommonTypeCopyAndTheEntriesOffered)
{
    const QString dir = scratch("share");
    writeFile(dir + "/a.txt", "text");
    writeFile(dir + "/b.txt", "more text");
    writeFile(dir + "/c.png", QByteArray::fromHex("89504e470d0a1a0a"));
    QDir().mkpath(dir + "/folder");
    auto urls = [&](const QStringList& names) {
        QList<QUrl> out;
        for (const QString& name : names)
            out << QUrl::fromLocalFile(dir + u'/' + name);
        return out;
    };
    EXPECT_EQ(globalCommonMimeType(urls({"a.txt", "b.txt"})), "text/plain");
    EXPECT_EQ(globalCommonMimeType(urls({"a.txt", "c.png"})), "application/octet-stream");
    EXPECT_EQ(globalCommonMimeType(urls({"folder"})), "inode/directory");

    const QList<ShareService> services = globalShareServicesForItems(urls({"a.txt", "b.txt"}));
    ASSERT_FALSE(services.isEmpty());
    EXPECT_EQ(services.first().strTitle, localizedString("msg.copy"));
    EXPECT_TRUE(globalShare({dir + "/a.txt", dir + "/b.txt"}, services.first()));
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->urls(), urls({"a.txt", "b.txt"}));
    EXPECT_EQ(copied->data("x-special/gnome-copied-files"),
              "copy\n" + urls({"a.txt"}).first().toEncoded() + '\n' + urls({"b.txt"}).first().toEncoded());
    EXPECT_TRUE(globalShareServicesForItems({}).isEmpty());
    EXPECT_FALSE(globalShare({}, services.first()));
}
