// Files dropped on the archive pane's outline, with synthetic drop events and the real engine.

#include "dragdrop/archive_drop.h"
#include "dragdrop/drag_out_data.h"
#include "dragdrop/drag_view_controller.h"
#include "dragdrop/outline_drag_source.h"
#include "itemviews/outline_model.h"
#include "model/settings_records.h"
#include "operations/operation_host.h"
#include "operations/zip_manager.h"
#include "platform/access_prompt.h"
#include "platform/access_query.h"
#include "platform/progress_sheet.h"
#include "services/pasteboard_types.h"
#include "drag_fixtures.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>
#include <QUrl>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace browser_test;

namespace {

// Refuses reading one folder (and what lies in it), allows everything else.
class UnreadableFolderQuery : public platform::AccessQuery {
public:
    explicit UnreadableFolderQuery(QString folder) : m_folder(std::move(folder)) { platform::setAccessQuery(this); }
    ~UnreadableFolderQuery() override { platform::setAccessQuery(nullptr); }
    bool allows(const QString& path, int rights) override
    {
        const bool inside = QDir::cleanPath(path) == m_folder || path.startsWith(m_folder + u'/');
        return !(inside && (rights & MayRead));
    }

private:
    QString m_folder;
};

// Answers the grant question with Cancel and counts it.
class CancellingPrompter : public platform::AccessPrompter {
public:
    CancellingPrompter() { platform::setAccessPrompter(this); }
    ~CancellingPrompter() override { platform::setAccessPrompter(nullptr); }
    Choice askHowToGrant(const QString& messageText, const QString&, const QString&, const QString&,
                         const QString&) override
    {
        ++asked;
        message = messageText;
        return Choice::Cancel;
    }
    void showFolderAccessSettings() override {}
    std::optional<QString> chooseFolderToGrant(const QString&, const QString&, const QString&) override { return {}; }
    void showAccessRefused(const QString&) override {}
    int asked = 0;
    QString message;
};

class ArchiveDrop : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = _G_;
        root = scratch("drop") + u'/';
        shown = root + "Shown";
        for (const char* name : {"Shown/here.txt", "Shown/sub/inner.txt", "Out/a.txt", "Out/b.txt", "Out/dir/c.txt"})
            writeFile(root + name, QByteArray("data of ") + name);
        pane.resize(800, 600);
        pane.show();
        pane.m_iSortBy = SortBy::name;
        pane.showLocalFileContent(shown);
        ASSERT_TRUE(waitLoaded(pane));
    }
    void TearDown() override
    {
        waitFor([] { return !ZipManager::share().isWork(); });
        _G_ = saved;
    }

    // Drops the files at a row (by name) or, with an empty name, below the rows; returns whether the
    // pane took it and the action reported to the source.
    std::pair<bool, Qt::DropAction> drop(const QList<QUrl>& urls, const QString& rowName = {})
    {
        QPoint at(10, pane.m_ctrlArchiveTable->viewport()->height() - 5);
        if (!rowName.isEmpty())
            at = rowRect(rowName).center();
        return dropAt(urls, at);
    }
    std::pair<bool, Qt::DropAction> dropAt(const QList<QUrl>& urls, QPoint at)
    {
        QMimeData mime;
        mime.setUrls(urls);
        QWidget* viewport = pane.m_ctrlArchiveTable->viewport();
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &enter);
        QDropEvent event(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        event.setDropAction(Qt::MoveAction);
        QCoreApplication::sendEvent(viewport, &event);
        // The drop goes on once it has been answered; every way then runs as a job, whose rows come
        // when it ends.
        QCoreApplication::processEvents();
        EXPECT_TRUE(settle());
        return {event.isAccepted(), event.dropAction()};
    }
    QRect rowRect(const QString& rowName) const
    {
        for (int r = 0; r < pane.m_model->rowCount(); ++r) {
            const QModelIndex index = pane.m_model->index(r, 0);
            if (pane.m_model->data(index).toString() == rowName)
                return pane.m_ctrlArchiveTable->visualRect(index);
        }
        return {};
    }
    std::pair<bool, Qt::DropAction> drop(const QStringList& paths, const QString& rowName = {})
    {
        QList<QUrl> urls;
        for (const QString& p : paths)
            urls << QUrl::fromLocalFile(p);
        return drop(urls, rowName);
    }
    static bool settle() { return waitIdle(); }
    QStringList rowNames() const { return browser_test::rowNames(pane); }
    void setWays(ArchiveFileDragWay archives, NorArchiveFileDragWay others, NorArchiveFileDragWay mixed)
    {
        _G_.sDragDropConfig.sOutsideToApp = {archives, others, mixed};
    }
    QString makeZip(const QString& name, const QString& content)
    {
        const QString archive = root + "Out/" + name;
        writeFile(root + "zipsrc/" + content);
        browser_test::makeZip(archive, root + "zipsrc", {content});
        return archive;
    }

    GlobalConfig saved;
    ArchiveViewController pane;
    QString root;
    QString shown;
};

}  // namespace

TEST_F(ArchiveDrop, CopyAndMoveIntoTheShownFolderAndAFolderRow)
{
    setWays(ArchiveFileDragWay::copy, NorArchiveFileDragWay::copy, NorArchiveFileDragWay::copy);
    auto [taken, action] = drop(QStringList{root + "Out/a.txt"});
    EXPECT_TRUE(taken);
    EXPECT_EQ(action, Qt::CopyAction);
    EXPECT_TRUE(QFileInfo::exists(shown + "/a.txt"));
    EXPECT_TRUE(QFileInfo::exists(root + "Out/a.txt"));
    EXPECT_EQ(rowNames(), (QStringList{"a.txt", "here.txt", "sub"}));

    // A second copy of the same name gets a free name, never the old file's place.
    drop(QStringList{root + "Out/a.txt"});
    EXPECT_TRUE(QFileInfo::exists(shown + "/a 2.txt")) << QDir(shown).entryList().join(u',').toStdString();

    // Move onto a folder row: into that folder; the source is told "copy" all the same.
    setWays(ArchiveFileDragWay::copy, NorArchiveFileDragWay::move, NorArchiveFileDragWay::copy);
    std::tie(taken, action) = drop(QStringList{root + "Out/b.txt"}, "sub");
    EXPECT_TRUE(taken);
    EXPECT_EQ(action, Qt::CopyAction);
    EXPECT_TRUE(QFileInfo::exists(shown + "/sub/b.txt"));
    EXPECT_FALSE(QFileInfo::exists(root + "Out/b.txt"));

    // A shown file moved into a subfolder leaves its row.
    drop(QStringList{shown + "/here.txt"}, "sub");
    EXPECT_TRUE(QFileInfo::exists(shown + "/sub/here.txt"));
    EXPECT_FALSE(rowNames().contains("here.txt"));
}

TEST_F(ArchiveDrop, RefusedDrops)
{
    setWays(ArchiveFileDragWay::copy, NorArchiveFileDragWay::copy, NorArchiveFileDragWay::copy);
    struct Case {
        const char* name;
        QList<QUrl> urls;
        QString row;
    };
    const QList<Case> cases = {
        {"files already in the folder", {QUrl::fromLocalFile(shown + "/here.txt")}, {}},
        {"a URL that is no local file", {QUrl::fromLocalFile(root + "Out/a.txt"), QUrl("https://example.com/x")}, {}},
        {"a file URL of another host", {QUrl("file://otherhost/etc/passwd")}, {}},
        {"a folder dropped into itself", {QUrl::fromLocalFile(shown + "/sub")}, "sub"},
        {"the shown folder into a folder inside it", {QUrl::fromLocalFile(shown)}, "sub"},
    };
    const QStringList before = rowNames();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(drop(c.urls, c.row).first);
    }
    EXPECT_EQ(rowNames(), before);
    EXPECT_FALSE(QFileInfo::exists(shown + "/sub/sub"));
    EXPECT_FALSE(QFileInfo::exists(shown + "/a.txt"));
    // The execution refuses a destination inside the set on its own too.
    EXPECT_FALSE(processDragFromOutsideToApp(pane, pane.m_model->showItem(), {root}, _G_.sDragDropConfig));
}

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

TEST_F(ArchiveDrop, CopyAndMoveRunOnTheWorkerUnderTheProgressSheet)
{
    RecordingSheets sheets;
    setWays(ArchiveFileDragWay::copy, NorArchiveFileDragWay::copy, NorArchiveFileDragWay::copy);
    EXPECT_TRUE(processDragFromOutsideToApp(pane, pane.m_model->showItem(), {root + "Out/a.txt", root + "Out/dir"},
                                            _G_.sDragDropConfig));
    // The call returns with the job running; while it runs, its sheet up, no second job starts.
    EXPECT_TRUE(ZipManager::share().isWork());
    ASSERT_NE(platform::currentProgressSheet(), nullptr);
    platform::currentProgressSheet()->setOnScreen(true);
    EXPECT_FALSE(processDragFromOutsideToApp(pane, pane.m_model->showItem(), {root + "Out/b.txt"}, _G_.sDragDropConfig));
    ASSERT_TRUE(settle());
    EXPECT_EQ(sheets.messages, QStringList{localizedString("msg.copyingFiles")});
    EXPECT_TRUE(QFileInfo::exists(shown + "/dir/c.txt"));
    EXPECT_EQ(rowNames(), (QStringList{"a.txt", "dir", "here.txt", "sub"}));

    // A moved file's row that left the tree while the job ran is not touched again, and no other row goes.
    setWays(ArchiveFileDragWay::copy, NorArchiveFileDragWay::move, NorArchiveFileDragWay::copy);
    const TreeItemPtr here = itemNamed(pane, "here.txt");
    ASSERT_TRUE(here);
    EXPECT_TRUE(processDragFromOutsideToApp(pane, itemNamed(pane, "sub"), {shown + "/here.txt"}, _G_.sDragDropConfig));
    pane.m_model->removeItem(here);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(QFileInfo::exists(shown + "/sub/here.txt"));
    EXPECT_EQ(sheets.messages.last(), localizedString("msg.movingFiles"));
    EXPECT_EQ(rowNames(), (QStringList{"a.txt", "dir", "sub"}));
}

TEST_F(ArchiveDrop, MissingSourceIsNeverCountedAsMoved)
{
    setWays(ArchiveFileDragWay::copy, NorArchiveFileDragWay::move, NorArchiveFileDragWay::copy);
    // The row of a file that vanished after it was listed stays until the folder is read again, and a
    // move of it makes nothing and removes no row.
    QFile::remove(shown + "/here.txt");
    EXPECT_TRUE(processDragFromOutsideToApp(pane, pane.m_model->showItem(),
                                            {shown + "/here.txt", root + "Out/a.txt"}, _G_.sDragDropConfig));
    ASSERT_TRUE(settle());
    EXPECT_TRUE(QFileInfo::exists(shown + "/a.txt"));
    EXPECT_TRUE(rowNames().contains("here.txt"));
    EXPECT_FALSE(QFileInfo::exists(shown + "/here 2.txt"));
}

// A folder that can be copied only in part (a pipe inside it, which is never read; permissions would not
// stop root) keeps what was copied, shows its row, and the window names what failed.
TEST_F(ArchiveDrop, AFolderCopiedInPartIsToldWithWhatFailed)
{
    struct Host : OperationHost {
        void revealFiles(const QStringList&) override {}
        void showMessage(const QString& text) override { messages << text; }
        void showItemProblems(const QString& title, const QString&, const QStringList& lines, bool failed) override
        {
            told << title + ": " + lines.join(u'|') + (failed ? " (failed)" : "");
        }
        QStringList messages;
        QStringList told;
    } host;
    ZipManager::share().setHost(&host);
    writeFile(root + "Out/part/ok.txt", "ok");
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + "Out/part/pipe").constData(), 0600), 0);
    setWays(ArchiveFileDragWay::copy, NorArchiveFileDragWay::copy, NorArchiveFileDragWay::copy);
    drop(QStringList{root + "Out/part"});
    ZipManager::share().setHost(nullptr);
    EXPECT_TRUE(QFileInfo::exists(shown + "/part/ok.txt"));
    EXPECT_TRUE(rowNames().contains("part"));
    ASSERT_EQ(host.told.size(), 1) << host.messages.join(u'\n').toStdString();
    EXPECT_TRUE(host.told.first().startsWith("part: part/pipe: ")) << host.told.first().toStdString();
    EXPECT_TRUE(host.told.first().endsWith("(failed)"));

    // A drop that copies everything tells nothing.
    ZipManager::share().setHost(&host);
    drop(QStringList{root + "Out/a.txt"});
    ZipManager::share().setHost(nullptr);
    EXPECT_EQ(host.told.size(), 1);
}

TEST_F(ArchiveDrop, ExtractCompressAndPackageWithTheEngine)
{
    const QString zip = makeZip("pack.zip", "packed.txt");
    ASSERT_TRUE(QFileInfo::exists(zip));
    setWays(ArchiveFileDragWay::uncompressOnly, NorArchiveFileDragWay::compress, NorArchiveFileDragWay::package);
    _G_.sCompressConfig.iFormat = CompressFormat::_7z;
    _G_.sPackageConfig.iFormat = CompressFormat::zip;
    _G_.sGeneralConfig.bSaveIgnoreExtension = true;

    EXPECT_TRUE(drop(QStringList{zip}).first);
    ASSERT_TRUE(waitFor([&] { return !ZipManager::share().isWork() && QFileInfo::exists(shown + "/packed.txt"); }));

    // A folder and a file inside it: the folder only, so nothing is archived twice; named after the
    // folder that holds the first path.
    EXPECT_TRUE(drop(QStringList{root + "Out/dir", root + "Out/dir/c.txt", root + "Out/a.txt"}).first);
    ASSERT_TRUE(waitFor([&] { return !ZipManager::share().isWork() && QFileInfo::exists(shown + "/Out.7z"); }, 20000))
        << QDir(shown).entryList().join(u',').toStdString();
    EXPECT_EQ(archiveNames(shown + "/Out.7z"), (QStringList{"a.txt", "dir", "dir/c.txt"}));
    EXPECT_TRUE(waitFor([&] { return rowNames().contains("Out.7z"); }, 5000));

    // A mixture goes by the mixed way: a package in the package format, named after the first path's folder.
    EXPECT_TRUE(drop(QStringList{zip, root + "Out/b.txt"}).first);
    ASSERT_TRUE(waitFor([&] { return !ZipManager::share().isWork() && QFileInfo::exists(shown + "/Out.zip"); }));
    EXPECT_EQ(archiveNames(shown + "/Out.zip"), (QStringList{"b.txt", "pack.zip"}));
    EXPECT_TRUE(QFileInfo::exists(zip));
}

// A drop on a folder row that is not open, by every road that makes files there: the folder is read
// again and opened (an empty one, which had no arrow, too), and the new rows alone are selected.
TEST_F(ArchiveDrop, ADropOnAClosedFolderRowOpensItAndSelectsTheNewRows)
{
    const QString zip = makeZip("pack.zip", "packed.txt");
    for (const char* folder : {"Shown/empty", "Shown/third"})
        ASSERT_TRUE(QDir().mkpath(root + folder));
    pane.showLocalFileContent(shown);
    ASSERT_TRUE(waitLoaded(pane));
    _G_.sCompressConfig.iFormat = CompressFormat::zip;
    _G_.sGeneralConfig.bSaveIgnoreExtension = true;
    using A = ArchiveFileDragWay;
    using N = NorArchiveFileDragWay;
    struct Case {
        const char* what;
        A archives;
        N others;
        QStringList dropped;
        QString row;
        QStringList made;  // in the row's folder, in the order of the rows
    };
    const Case cases[] = {
        {"copy", A::copy, N::copy, {root + "Out/b.txt", root + "Out/a.txt"}, "sub", {"a.txt", "b.txt"}},
        {"extract", A::uncompressOnly, N::copy, {zip}, "empty", {"packed.txt"}},
        {"compress", A::copy, N::compress, {root + "Out/a.txt"}, "third", {"a.zip"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setWays(c.archives, c.others, N::copy);
        const QPersistentModelIndex row = pane.m_model->indexForItem(itemNamed(pane, c.row));
        ASSERT_TRUE(row.isValid());
        ASSERT_FALSE(pane.m_ctrlArchiveTable->isExpanded(row));
        EXPECT_TRUE(drop(c.dropped, c.row).first);
        QStringList made;
        for (const QString& name : c.made)
            made << shown + u'/' + c.row + u'/' + name;
        EXPECT_TRUE(waitFor([&] { return pane.selectedFilePaths() == made; }, 20000))
            << pane.selectedFilePaths().join(u',').toStdString();
        EXPECT_TRUE(pane.m_ctrlArchiveTable->isExpanded(row));
    }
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

// Near a row's edge a drop goes between two rows: into the row below the line when it is a folder,
// else where that row's file lies; above the first row and below the last, into the shown folder.
TEST_F(ArchiveDrop, ADropBetweenTwoRowsGoesToTheRowBelowTheLine)
{
    setWays(ArchiveFileDragWay::copy, NorArchiveFileDragWay::copy, NorArchiveFileDragWay::copy);
    ASSERT_EQ(rowNames(), (QStringList{"here.txt", "sub"}));
    const struct {
        const char* file;
        const char* row;
        bool topEdge;
        const char* landsIn;
    } cases[] = {
        {"Out/a.txt", "sub", true, "Shown/sub/a.txt"},
        {"Out/b.txt", "here.txt", true, "Shown/b.txt"},
        {"Out/dir", "sub", false, "Shown/dir"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // A drop into a closed folder opens it; below an open folder's row the line is inside it.
        pane.m_ctrlArchiveTable->collapseAll();
        const QRect rect = rowRect(QString::fromLatin1(c.row));
        ASSERT_TRUE(rect.isValid());
        const QPoint at(rect.left() + 10, c.topEdge ? rect.top() + 1 : rect.bottom() - 1);
        EXPECT_TRUE(dropAt({QUrl::fromLocalFile(root + c.file)}, at).first);
        EXPECT_TRUE(QFileInfo::exists(root + c.landsIn));
    }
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

// Before a drop goes on, the folder the first dropped file lies in must be open to the application;
// a refused grant leaves everything as it was.
TEST_F(ArchiveDrop, ADropAsksForReadAccessToTheDroppedFilesFolder)
{
    setWays(ArchiveFileDragWay::copy, NorArchiveFileDragWay::copy, NorArchiveFileDragWay::copy);
    const QString sources = root + "Out";
    UnreadableFolderQuery query(sources);
    CancellingPrompter prompter;
    EXPECT_TRUE(drop(QStringList{sources + "/a.txt", root + "Shown/sub/inner.txt"}).first);
    EXPECT_EQ(prompter.asked, 1);
    EXPECT_TRUE(prompter.message.contains("Out")) << prompter.message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(shown + "/a.txt"));
    EXPECT_FALSE(QFileInfo::exists(shown + "/inner.txt"));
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
