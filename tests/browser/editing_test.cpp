// The archive pane's context menus: the menu by selection, the header menu, the image hand-off,
// comments, refresh and the share menu.

#include "dialogs/comment_view_controller.h"
#include "itemviews/selection_paths.h"
#include "itemviews/share_services.h"
#include "platform/comment_store.h"
#include "editing_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace browser_test;

namespace {

// Keeps comments in memory; a path listed in refused cannot take one.
class MemoryComments : public platform::CommentStore {
public:
    // Installs itself as the comment store for its whole lifetime and removes itself on
    // destruction, so it must outlive every pane call that reads or writes comments.
    MemoryComments() { platform::setCommentStore(this); }
    ~MemoryComments() override { platform::setCommentStore(nullptr); }
    std::optional<QString> readComment(const QString& path) override
    {
        return comments.contains(path) ? std::optional<QString>(comments.value(path)) : std::nullopt;
    }
    // Refusal is checked before storing, so a refused path keeps its old comment. The error-text
    // argument is never set.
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
    // Expected menus are written in menuText's form, and these three strings are reused by several
    // cases below.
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
    // The cases run in order on the same folder view, and each one replaces the previous
    // selection. Two archives alone get extractMenu where the other multi-item menus have
    // compressMenu; an archive mixed with a folder gets the plain multi-item menu.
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
    // select adds to the selection without clearing it, so the folder and its child row end up
    // selected together.
    pane.m_ctrlArchiveTable->selectionModel()->select(rowNamed("inner.txt", rowNamed("a")),
                                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(menuText(), localSingle);

    // The same pane now lists the entries of a.zip.
    showArchive();
    // With nothing selected inside an archive, no menu is produced at all.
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
    // In the chosen-files list, an empty selection offers only Add.
    EXPECT_EQ(menuText(), "addAtMenu");
    selectRows({"note.txt"});
    EXPECT_EQ(menuText(), "compressMenu | packageMenu | removeAtMenu addAtMenu | quickLookAtMenu renameAtMenu "
                          "commentAtMenu shareMenu | showInFinderAtMenu");
    pane.m_ctrlArchiveTable->expand(rowNamed("a"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowNamed("inner.txt", rowNamed("a")).isValid(); }, 20000));
    // A row below a listed folder is not one of the list's own entries, so removeAtMenu is missing
    // while Add stays.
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
    // A selected folder covers every selected item below it at any depth, so sub, deep and g add
    // nothing here. Paths are relative and have no trailing slash.
    globalGetUserSelectFileFromTable({dir, sub, deep, g, top}, paths);
    EXPECT_EQ(paths, (QStringList{"dir", "top.txt"}));
    // dir is not selected this time, so sub and g stay separate entries. The list is passed in
    // again uncleared and holds only the new result, so the helper replaces it.
    globalGetUserSelectFileFromTable({sub, g, top}, paths);
    EXPECT_EQ(paths, (QStringList{"dir/sub", "dir/g.txt", "top.txt"}));
}

TEST_F(Editing, HeaderMenuShowsAndHidesTheOptionalColumns)
{
    // The header menu lists the four optional columns, all checked at the start; the name column
    // has no entry.
    QMenu* menu = pane.menuForColumn(pane.m_ctrlArchiveTable, 0);
    QStringList names;
    for (QAction* action : menu->actions()) {
        names << action->objectName();
        EXPECT_TRUE(action->isChecked());
    }
    EXPECT_EQ(names, (QStringList{"CheckModifyTimeAtMenu", "CheckSizeAtMenu", "CheckKindAtMenu", "CheckCommentAtMenu"}));
    // The second action hides the size column. The menu asked for column 3 then shows it
    // unchecked, so the check state follows the outline and not the column the menu was asked for.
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
    // The outline has no column for ColumnIdentifier(5): getTableColumn returns nullopt for it,
    // and isColumnHidden counts it as hidden.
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
    // Toggling an identifier the outline lacks must leave every column's hidden state as it was in
    // the snapshot.
    pane.toggleColumn(ColumnIdentifier(5));
    EXPECT_EQ(hiddenColumns(), before);
    // The name column is never hidden, even when it is toggled directly.
    pane.toggleColumn(ColumnIdentifier::fileName);
    EXPECT_FALSE(pane.m_ctrlArchiveTable->isColumnHidden(0)) << "the name column always stays";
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
    // img.zip holds two images, a PDF, a text file and an image in a subfolder; only the text file
    // and the folder row should be left out.
    backend.builders[docs + "/img.zip"] = [](ZipTree& t) {
        EntryTreeBuilder b(t);
        b.add("x.png", 1);
        b.add("y.pdf", 2);
        b.add("z.txt", 3);
        b.add("pics/w.jpg", 4);
    };
    // Each hand-off emits this signal once, and its first argument is the list of paths.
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
    // Expected paths follow row order under name sorting, so d.pdf comes before p.png whatever
    // order the rows were selected in. A selection with no image still emits one signal, with an
    // empty list.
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
    // in.jpg comes first because its row, under folder a, sits above p.png in the outline.
    EXPECT_EQ(handed.first().first().toStringList(), (QStringList{docs + "/a/in.jpg", docs + "/p.png"}));
    pane.m_ctrlArchiveTable->collapse(folder);

    pane.autoJudgeShowContent(root, "Docs/img.zip", OperateFileType::LocalArchiveFile, ContentSources::workspace);
    ASSERT_TRUE(waitLoaded(pane));
    // Marks the index of the first extraction made for the hand-off; that request is inspected
    // after the loop.
    const int extractionsBefore = backend.extractions;
    const struct {
        const char* why;
        int extractions;  // extractions made for the hand-off
    } inside[] = {
        {"no copies yet: extracted, then handed over", 1},
        {"copies there: handed over at once", 0},
    };
    // The same selection is handed off twice: the first pass has to extract, and the second reuses
    // the copies the first one left.
    for (const auto& r : inside) {
        SCOPED_TRACE(r.why);
        handed.clear();
        const int before = backend.extractions;
        const QModelIndex pics = rowNamed("pics");
        // pics is expanded first so that w.jpg can be found as its child; selectRows then selects
        // the four top-level rows, and select adds w.jpg to them.
        pane.m_ctrlArchiveTable->expand(pics);
        selectRows({"x.png", "pics", "y.pdf", "z.txt"});
        pane.m_ctrlArchiveTable->selectionModel()->select(rowNamed("w.jpg", pics),
                                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        pane.imageProcessAtMenu();
        // When an extraction is needed, imageProcessAtMenu returns before emitting. The signal
        // arrives once extraction ends, and handed.wait below allows up to ten seconds for it.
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
    // The one extraction asked for three files, matching the three copies handed over; z.txt and
    // the folder were not extracted.
    EXPECT_EQ(backend.extractRequests.at(extractionsBefore).sSpecifyFiles.size(), 3);
}

TEST_F(Editing, CommentsChangeTheRowOnlyWhenWritten)
{
    // The store is created before any comment call so that the pane reads and writes through it.
    MemoryComments store;
    store.comments.insert(docs + "/note.txt", "old");
    store.refused << docs + "/taken.txt";
    showFolder();

    selectRows({"note.txt"});
    pane.commentAtMenu();
    // The editor is a child of the pane, filled with the stored comment "old".
    auto* editor = pane.findChild<CommentViewController*>();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->m_ctrlCommentText->text(), "old");
    editor->m_ctrlCommentText->setText("new text");
    editor->clickOKButton();
    // Writing succeeds, so both the store and the row's own comment field take the new text.
    EXPECT_EQ(store.comments.value(docs + "/note.txt"), "new text");
    EXPECT_EQ(itemNamed("note.txt")->getItemData()->m_strComment.toString(), "new text");
    QCoreApplication::processEvents();

    selectRows({"taken.txt"});
    pane.commentAtMenu();
    // The earlier editor may still be a child of the pane, so the visible one is chosen.
    editor = nullptr;
    for (auto* e : pane.findChildren<CommentViewController*>())
        if (e->isVisible())
            editor = e;
    ASSERT_TRUE(editor);
    editor->m_ctrlCommentText->setText("refused");
    // The store refuses taken.txt: the row's comment stays empty and an alert with the failure
    // message appears over the pane.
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
    // These files are created after the first listing, so they appear only after a refresh.
    writeFile(docs + "/a/added.txt");
    writeFile(docs + "/added-top.txt");

    // A file inside an open folder: that folder is read again.
    selectRows({"inner.txt"}, rowNamed("a"));
    // Refreshing with a row of the open folder a selected reads a again. The new top-level file
    // stays absent, which shows that only that folder was read.
    pane.refreshAtMenu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowNamed("added.txt", rowNamed("a")).isValid(); }));
    EXPECT_FALSE(rowNamed("added-top.txt").isValid());

    // A closed folder: nothing now.
    pane.m_ctrlArchiveTable->collapse(rowNamed("a"));
    writeFile(docs + "/a/later.txt");
    selectRows({"a"});
    pane.refreshAtMenu();
    // Pending events are given a chance to run before checking that the collapsed folder did not
    // list its new file.
    QCoreApplication::processEvents();
    EXPECT_FALSE(rowNamed("later.txt", rowNamed("a")).isValid());

    // Nothing selected: the whole listing.
    selectRows({});
    pane.refreshAtMenu();
    // The whole listing may already be rebuilt when refreshAtMenu returns, so waitLoaded is called
    // only if the new row is not there yet.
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
    // Two text files share text/plain. A text file and c.png share no type and fall back to
    // application/octet-stream. A folder alone gives inode/directory.
    EXPECT_EQ(globalCommonMimeType(urls({"a.txt", "b.txt"})), "text/plain");
    EXPECT_EQ(globalCommonMimeType(urls({"a.txt", "c.png"})), "application/octet-stream");
    EXPECT_EQ(globalCommonMimeType(urls({"folder"})), "inode/directory");

    const QList<ShareService> services = globalShareServicesForItems(urls({"a.txt", "b.txt"}));
    ASSERT_FALSE(services.isEmpty());
    // The first entry offered is the copy service, titled with the localized copy string.
    EXPECT_EQ(services.first().strTitle, localizedString("msg.copy"));
    EXPECT_TRUE(globalShare({dir + "/a.txt", dir + "/b.txt"}, services.first()));
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->urls(), urls({"a.txt", "b.txt"}));
    // The clipboard holds the files both as URLs and in this format: the word copy, then one
    // encoded URL per line in the given order, with no trailing newline.
    EXPECT_EQ(copied->data("x-special/gnome-copied-files"),
              "copy\n" + urls({"a.txt"}).first().toEncoded() + '\n' + urls({"b.txt"}).first().toEncoded());
    // No items give no services, and sharing an empty list fails.
    EXPECT_TRUE(globalShareServicesForItems({}).isEmpty());
    EXPECT_FALSE(globalShare({}, services.first()));
}
