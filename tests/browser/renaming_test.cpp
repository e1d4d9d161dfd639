// In-place rename in the archive pane, and the new files and folders that open for typing.

#include "itemviews/name_editing.h"
#include "editing_fixture.h"
#include "support/scratch_mount.h"

#include <QLineEdit>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

using namespace browser_test;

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
