// What a drag over the archive pane's outline is offered and which way a drop takes: the offers while it
// moves, the choice panel and where it opens, the way read for the kind of the dropped set.

#include "dragdrop/drag_out_data.h"
#include "dragdrop/drag_view_controller.h"
#include "dragdrop/outline_drag_source.h"
#include "itemviews/outline_model.h"
#include "services/pasteboard_types.h"
#include "archive_drop_fixture.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>
#include <QUrl>
#include <gtest/gtest.h>

using namespace browser_test;


// While a drag moves over the outline every place is offered, a link for the workspace's rows and a copy
// for any other drag of URLs; what cannot be dropped is refused when the drag is released. A drag that
// carries no URL, or whose source offers no copy, is not offered at all.
TEST_F(ArchiveDrop, EveryPlaceIsOfferedAndTheRefusalsComeAtTheRelease)
{
    setWays(ArchiveFileDragWay::copy, NorArchiveFileDragWay::copy, NorArchiveFileDragWay::copy);
    QTreeView workspaceOutline;
    const QPointer<QAbstractItemView> savedWorkspace = g_sWorkspaceOutline;
    g_sWorkspaceOutline = &workspaceOutline;
    const auto files = [](const QStringList& paths) {
        auto* data = new QMimeData;
        QList<QUrl> urls;
        for (const QString& p : paths)
            urls << QUrl::fromLocalFile(p);
        data->setUrls(urls);
        return data;
    };
    const auto rowsOf = [](const QAbstractItemView* outline, const QString& path) {
        DragOutRequest request;
        request.sOutline = outline;
        DragOutPlan plan;
        plan.sSources = {path};
        return new ArchiveDragMimeData(request, plan);
    };
    const auto text = [] {
        auto* data = new QMimeData;
        data->setText("just text");
        return data;
    };
    // A file list as a file manager puts it under a type: raw lines, a comment first.
    const auto listUnder = [](const QString& type, const QString& path) {
        auto* data = new QMimeData;
        data->setData(type, "# from a file manager\r\n" + PasteboardType::urlListData({QUrl::fromLocalFile(path)}));
        return data;
    };
    const Qt::DropActions copyMove = Qt::CopyAction | Qt::MoveAction;
    const struct {
        const char* name;
        std::function<QMimeData*()> data;
        Qt::DropActions actions;
        Qt::DropAction offered;
        bool taken;
    } cases[] = {
        {"outside files", [&] { return files({root + "Out/a.txt"}); }, copyMove, Qt::CopyAction, true},
        {"files already in the drop folder", [&] { return files({shown + "/here.txt"}); }, copyMove, Qt::CopyAction, false},
        {"the pane's own rows", [&] { return rowsOf(pane.m_ctrlArchiveTable, shown + "/here.txt"); }, copyMove,
         Qt::CopyAction, false},
        {"the workspace's rows", [&] { return rowsOf(&workspaceOutline, root + "Out/b.txt"); },
         copyMove | Qt::LinkAction, Qt::LinkAction, false},
        {"the workspace's rows, their source offering no link", [&] { return rowsOf(&workspaceOutline, root + "Out/b.txt"); },
         copyMove, Qt::CopyAction, false},
        {"a source that offers no copy", [&] { return files({root + "Out/b.txt"}); }, Qt::MoveAction, Qt::IgnoreAction, false},
        {"text without URLs", text, copyMove, Qt::IgnoreAction, false},
        // The outline takes file lists under the file-list type, and nothing else.
        {"a file list under the file-list type",
         [&] { return listUnder(PasteboardType::filenamesNewType(), root + "Out/dir/c.txt"); }, copyMove,
         Qt::CopyAction, true},
        {"a file list under another type only",
         [&] { return listUnder(QStringLiteral("application/x-kde4-urilist"), root + "Out/b.txt"); }, copyMove,
         Qt::IgnoreAction, false},
    };
    QWidget* viewport = pane.m_ctrlArchiveTable->viewport();
    const QPoint places[] = {rowRect("sub").center(), rowRect("here.txt").center(), QPoint(10, viewport->height() - 5)};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QMimeData> data(c.data());
        const QStringList before = QDir(shown).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        for (const QPoint& at : places) {
            QDragEnterEvent enter(at, c.actions, data.get(), Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(viewport, &enter);
            QDragMoveEvent move(at, c.actions, data.get(), Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(viewport, &move);
            const bool offered = c.offered != Qt::IgnoreAction;
            EXPECT_EQ(enter.isAccepted(), offered) << at.x() << "," << at.y();
            EXPECT_EQ(move.isAccepted(), offered) << at.x() << "," << at.y();
            if (offered) {
                EXPECT_EQ(enter.dropAction(), c.offered);
                EXPECT_EQ(move.dropAction(), c.offered);
            }
        }
        const QPoint at = places[2];
        QDropEvent release(at, c.actions, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &release);
        QCoreApplication::processEvents();
        ASSERT_TRUE(settle());
        EXPECT_EQ(release.isAccepted(), c.taken);
        if (c.taken)
            EXPECT_EQ(release.dropAction(), Qt::CopyAction);
        else
            EXPECT_EQ(QDir(shown).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    }
    EXPECT_TRUE(QFileInfo::exists(shown + "/a.txt"));
    EXPECT_TRUE(QFileInfo::exists(shown + "/c.txt"));
    EXPECT_FALSE(QFileInfo::exists(shown + "/b.txt"));

    // While an archive's contents are shown every place is offered too, and nothing is taken.
    FakeBackend backend;
    const QString zip = root + "Out/entries.zip";
    writeFile(zip);
    backend.builders[zip] = [](ZipTree& t) {
        EntryTreeBuilder b(t);
        b.add("docs/one.txt", 1);
        b.add("top.txt", 1);
    };
    pane.autoJudgeShowContent(root, "Out/entries.zip", OperateFileType::LocalArchiveFile, ContentSources::workspace);
    ASSERT_TRUE(waitLoaded(pane));
    ASSERT_EQ(rowNames(), (QStringList{"docs", "top.txt"}));
    const std::unique_ptr<QMimeData> outside(files({root + "Out/b.txt"}));
    for (const QPoint& at : {rowRect("docs").center(), rowRect("top.txt").center(), QPoint(10, viewport->height() - 5)}) {
        QDragEnterEvent enter(at, copyMove, outside.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(at, copyMove, outside.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &move);
        EXPECT_TRUE(enter.isAccepted());
        EXPECT_TRUE(move.isAccepted());
        EXPECT_EQ(move.dropAction(), Qt::CopyAction);
        QDropEvent release(at, copyMove, outside.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &release);
        EXPECT_FALSE(release.isAccepted()) << at.x() << "," << at.y();
    }
    QCoreApplication::processEvents();
    ASSERT_TRUE(settle());
    EXPECT_FALSE(QFileInfo::exists(root + "Out/b 2.txt"));
    EXPECT_EQ(backend.extractions, 0);
    g_sWorkspaceOutline = savedWorkspace;
}

TEST_F(ArchiveDrop, AskOpensTheChoicePanelWhoseOkRunsTheChoiceOnce)
{
    setWays(ArchiveFileDragWay::askMe, NorArchiveFileDragWay::askMe, NorArchiveFileDragWay::askMe);
    EXPECT_TRUE(drop(QStringList{root + "Out/a.txt", root + "Out/b.txt"}).first);
    auto* panel = openPanel(pane);
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(QFileInfo::exists(shown + "/a.txt"));
    EXPECT_TRUE(panel->m_ctrlCompressOrExtract->isChecked());
    EXPECT_TRUE(panel->m_ctrlFileLabel->text().endsWith("a.txt" + localizedString("msg.moreFilesThumbnail")));
    EXPECT_TRUE(panel->m_ctrlDragDstPath->text().endsWith(shown));
    panel->m_ctrlCopy->setChecked(true);
    panel->findChild<QPushButton*>("ok")->click();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(QFileInfo::exists(shown + "/a.txt"));
    EXPECT_TRUE(QFileInfo::exists(shown + "/b.txt"));
    // OK runs the choice once and leaves the settings alone.
    EXPECT_EQ(_G_.sDragDropConfig.sOutsideToApp.iNorArchiveDragWay, NorArchiveFileDragWay::askMe);
    EXPECT_EQ(openPanel(pane), nullptr);

    // The default box stores the choice at once, even when the panel is then cancelled.
    drop(QStringList{root + "Out/dir"});
    panel = openPanel(pane);
    ASSERT_NE(panel, nullptr);
    panel->m_ctrlMove->setChecked(true);
    panel->findChild<QCheckBox*>("defaultBox")->setChecked(true);
    panel->clickCancelButton();
    EXPECT_EQ(_G_.sDragDropConfig.sOutsideToApp.iNorArchiveDragWay, NorArchiveFileDragWay::move);
    EXPECT_FALSE(QFileInfo::exists(shown + "/dir"));
}

// The way is read for the kind of the dropped set; a move of a set that holds a file which may not be
// deleted opens the choice panel instead of moving.
TEST_F(ArchiveDrop, TheWayFollowsTheKindOfTheSetAndAMoveOfAnUndeletableFileAsks)
{
    const QString zip = makeZip("kind.zip", "k.txt");
    writeFile(root + "Locked/l.txt");
    const LockedFolderQuery locked(root + "Locked");
    using A = ArchiveFileDragWay;
    using N = NorArchiveFileDragWay;
    const struct {
        const char* name;
        QStringList paths;
        DragWayConfig ways;
        bool asks;
    } cases[] = {
        {"a folder alone reads the other-files way", {root + "Out/dir"}, {A::copy, N::askMe, N::copy}, true},
        {"an archive with a folder reads the mixed way", {zip, root + "Out/dir"}, {A::copy, N::copy, N::askMe}, true},
        {"a move of a file that may not be deleted", {root + "Out/a.txt", root + "Locked/l.txt"},
         {A::copy, N::move, N::copy}, true},
        {"the mixed way copy, whatever the others say", {zip, root + "Out/dir"}, {A::askMe, N::askMe, N::copy}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        _G_.sDragDropConfig.sOutsideToApp = c.ways;
        EXPECT_TRUE(drop(c.paths).first);
        DragViewController* panel = openPanel(pane);
        EXPECT_EQ(panel != nullptr, c.asks);
        if (panel) {
            panel->clickCancelButton();
            ASSERT_TRUE(waitFor([&] { return openPanel(pane) == nullptr; }));
        }
        EXPECT_EQ(QFileInfo::exists(shown + "/dir"), !c.asks);
    }
    EXPECT_TRUE(QFileInfo::exists(root + "Out/a.txt"));
    EXPECT_TRUE(QFileInfo::exists(root + "Locked/l.txt"));
    EXPECT_FALSE(QFileInfo::exists(shown + "/l.txt"));
}

// A drop off the rows opens the choice panel at the header; a drop on a row, at that row.
TEST_F(ArchiveDrop, TheChoicePanelOpensAtTheDropRowOrTheHeader)
{
    setWays(ArchiveFileDragWay::askMe, NorArchiveFileDragWay::askMe, NorArchiveFileDragWay::askMe);
    QWidget* viewport = pane.m_ctrlArchiveTable->viewport();
    const QRect header = pane.m_ctrlArchiveTable->header()->geometry().translated(-viewport->pos());
    const struct {
        const char* row;
        QRect anchor;
    } cases[] = {
        {"", header},
        {"sub", rowRect("sub")},
    };
    // Where each panel stands, against where its anchor's bottom-left corner is.
    QList<QPoint> offsets;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_TRUE(drop(QStringList{root + "Out/a.txt"}, QString::fromLatin1(c.row)).first);
        auto* panel = openPanel(pane);
        ASSERT_NE(panel, nullptr);
        offsets << panel->pos() - viewport->mapToGlobal(QPoint(c.anchor.left(), c.anchor.bottom()));
        panel->clickCancelButton();
        ASSERT_TRUE(waitFor([&] { return openPanel(pane) == nullptr; }));
    }
    ASSERT_EQ(offsets.size(), 2);
    EXPECT_EQ(offsets[0], offsets[1]);
    EXPECT_LE(offsets[0].manhattanLength(), 4);
}

// The kind of a set of paths: archives are existing files with an archive extension; folders, other
// files and empty paths are normal items.
TEST(DragSets, KindOfASetOfPaths)
{
    const QString dir = scratch("kinds") + u'/';
    writeFile(dir + "a.zip");
    writeFile(dir + "b.7z");
    writeFile(dir + "t.txt");
    QDir().mkpath(dir + "pics");
    const struct {
        QStringList paths;
        ChooseFileState kind;
    } cases[] = {
        {{dir + "a.zip"}, ChooseFileState::SingleArchive},
        {{dir + "a.zip", dir + "b.7z"}, ChooseFileState::MultipleArchive},
        {{dir + "a.zip", dir + "pics"}, ChooseFileState::MultipleMixture},
        {{dir + "pics"}, ChooseFileState::SingleNorArchive},
        {{dir + "t.txt", dir + "pics"}, ChooseFileState::MultipleNorArchive},
        {{""}, ChooseFileState::SingleNorArchive},
        {{"", dir + "t.txt"}, ChooseFileState::MultipleNorArchive},
        {{"", dir + "a.zip"}, ChooseFileState::MultipleMixture},
        {{}, ChooseFileState::SingleInArchive},  // as the caller set it
    };
    for (const auto& c : cases) {
        ChooseFileState kind = ChooseFileState::SingleInArchive;
        globalGetChooseFileState(c.paths, kind);
        EXPECT_EQ(kind, c.kind) << c.paths.join(u',').toStdString();
    }
}

TEST(DragSets, TopLevelPathsKindsAndNames)
{
    EXPECT_EQ(globalTopLevelDragPaths({"/a/dir", "/a/dir/x", "/a/dir2", "/a/dir/", "/a/b/../dir/y/z"}),
              (QStringList{"/a/dir", "/a/dir2"}));
    EXPECT_TRUE(globalIsDestinationInsideDragSet({"/a/dir"}, "/a/dir/sub/"));
    EXPECT_TRUE(globalIsDestinationInsideDragSet({"/a/dir"}, "/a/dir/"));
    EXPECT_FALSE(globalIsDestinationInsideDragSet({"/a/dir"}, "/a/dir2"));
    EXPECT_TRUE(globalIsAllFilesInSameDirectory({"/a/x", "/a/y"}, "/a/"));
    EXPECT_FALSE(globalIsAllFilesInSameDirectory({"/a/x", "/b/y"}, "/a"));
    // Identity is exact: the case of a name matters.
    EXPECT_FALSE(globalIsAllFilesInSameDirectory({"/A/x"}, "/a"));
    // Order kept; a sibling whose name starts like a folder's is no child of it; the root holds all.
    EXPECT_EQ(globalTopLevelDragPaths({"/b/dir-2/y", "/b/dir/x", "/b/dir-2", "/b/dir", "/a"}),
              (QStringList{"/b/dir-2", "/b/dir", "/a"}));
    EXPECT_EQ(globalTopLevelDragPaths({"/a", "/", "/b/c"}), QStringList{"/"});
    EXPECT_EQ(DragSet({"/x/a", "/x/a/b", ""}).paths(), QStringList{"/x/a"});
    EXPECT_EQ(globalDropArchiveName({"/etc", "/usr"}, CompressFormat::zip), "Archive.zip");
    EXPECT_EQ(globalDropArchiveName({"/x/y/a.txt", "/x/y/b.txt"}, CompressFormat::zip), "y.zip");
}
