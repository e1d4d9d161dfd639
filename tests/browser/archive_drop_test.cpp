// Files dropped on the archive pane's outline, with synthetic drop events and the real engine.

#include "dragdrop/archive_drop.h"
#include "dragdrop/drag_view_controller.h"
#include "itemviews/outline_model.h"
#include "model/settings_records.h"
#include "operations/operation_host.h"
#include "operations/zip_manager.h"
#include "platform/access_prompt.h"
#include "platform/access_query.h"
#include "platform/progress_sheet.h"
#include "drag_fixtures.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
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

TEST_F(ArchiveDrop, CopyAndMoveRunOnTheWorkerUnderTheProgressSheet)
{
    RecordingSheets sheets;
    setWays(ArchiveFileDragWay::copy, NorArchiveFileDragWay::copy, NorArchiveFileDragWay::copy);
    EXPECT_TRUE(processDragFromOutsideToApp(pane, pane.m_model->showItem(), {root + "Out/a.txt", root + "Out/dir"},
                                            _G_.sDragDropConfig));
    // The call returns with the job running; while it runs no second job starts.
    EXPECT_TRUE(ZipManager::share().isWork());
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

namespace {

// Refuses writing into one folder, so that what lies in it may not be deleted.
class LockedFolderQuery : public platform::AccessQuery {
public:
    explicit LockedFolderQuery(QString folder) : m_folder(std::move(folder)) { platform::setAccessQuery(this); }
    ~LockedFolderQuery() override { platform::setAccessQuery(nullptr); }
    bool allows(const QString& path, int rights) override
    {
        return !(QDir::cleanPath(path) == m_folder && (rights & MayWrite));
    }

private:
    QString m_folder;
};

}  // namespace

// The panel's control set for what is dragged and the direction: which buttons show, the third one's
// title, the button turned on from the settings, and the way that OK and the default box write.
TEST(DropChoicePanel, ControlSetsByWhatIsDraggedAndDirection)
{
    const QString dir = scratch("panel") + u'/';
    for (const char* name : {"a.zip", "b.7z", "t.txt", "locked/x.txt", "locked/c.zip"})
        writeFile(dir + name);
    QDir().mkpath(dir + "pics");
    const LockedFolderQuery locked(dir + "locked");
    const GlobalConfig saved = _G_;
    using A = ArchiveFileDragWay;
    using N = NorArchiveFileDragWay;
    enum Field { noField, archiveWay, normalWay, mixedWay };
    enum On { noneOn = -1, copyOn, moveOn, thirdOn, fourthOn };
    const struct {
        QStringList files;
        DragType direction;
        DragWayConfig ways;
        DragModel model;
        bool moveShown;
        bool fourthShown;
        const char* third;
        On on;
        Field written;
    } cases[] = {
        {{"t.txt"}, DragType::AppToOutside, {A::askMe, N::package, N::askMe}, DragModel::singleNormalFile, true, true,
         "msg.compress", fourthOn, normalWay},
        {{"t.txt", "pics"}, DragType::OutsideToApp, {A::askMe, N::move, N::askMe}, DragModel::multiNormalFile, true,
         true, "msg.compress", moveOn, normalWay},
        // Moving is not offered for a file that may not be deleted: compress takes the move's place.
        {{"locked/x.txt"}, DragType::OutsideToApp, {A::askMe, N::move, N::askMe}, DragModel::singleNormalFile, false,
         true, "msg.compress", thirdOn, normalWay},
        {{"t.txt"}, DragType::AppToOutside, {A::askMe, N::askMe, N::askMe}, DragModel::singleNormalFile, true, true,
         "msg.compress", thirdOn, normalWay},
        // A mixture is preselected from the other-files way and written to the mixed way.
        {{"a.zip", "t.txt"}, DragType::AppToOutside, {A::askMe, N::copy, N::package}, DragModel::multiMixFile, true,
         true, "msg.compress", copyOn, mixedWay},
        {{"a.zip"}, DragType::AppToOutside, {A::copy, N::askMe, N::askMe}, DragModel::singleArchiveFile, true, false,
         "msg.extract", copyOn, archiveWay},
        {{"a.zip", "b.7z"}, DragType::OutsideToApp, {A::move, N::askMe, N::askMe}, DragModel::multiArchiveFile, true,
         false, "msg.extractOnly", moveOn, archiveWay},
        {{"a.zip"}, DragType::OutsideToApp, {A::askMe, N::askMe, N::askMe}, DragModel::singleArchiveFile, true, false,
         "msg.extractOnly", thirdOn, archiveWay},
        // An archive that may not be moved: extract is turned on, as it is what OK then runs.
        {{"locked/c.zip"}, DragType::AppToOutside, {A::move, N::askMe, N::askMe}, DragModel::singleArchiveFile, false,
         false, "msg.extract", thirdOn, archiveWay},
        // Only empty paths: no control set, nothing on, nothing written.
        {{""}, DragType::AppToOutside, {A::copy, N::copy, N::copy}, DragModel::none, true, true, "msg.compress",
         noneOn, noField},
    };
    for (const auto& c : cases) {
        const std::string what = c.files.join(u',').toStdString();
        QStringList files;
        for (const QString& file : c.files)
            files << (file.isEmpty() ? file : dir + file);
        _G_.sDragDropConfig.sAppToOutside = {A::askMe, N::askMe, N::askMe};
        _G_.sDragDropConfig.sOutsideToApp = _G_.sDragDropConfig.sAppToOutside;
        (c.direction == DragType::AppToOutside ? _G_.sDragDropConfig.sAppToOutside
                                               : _G_.sDragDropConfig.sOutsideToApp) = c.ways;
        DragViewController panel;
        panel.setDragParameter(c.direction, files, dir);
        panel.initCtrl();
        EXPECT_EQ(panel.getDragModel(), c.model) << what;
        EXPECT_FALSE(panel.m_ctrlCopy->isHidden()) << what;
        EXPECT_EQ(!panel.m_ctrlMove->isHidden(), c.moveShown) << what;
        EXPECT_FALSE(panel.m_ctrlCompressOrExtract->isHidden()) << what;
        EXPECT_EQ(!panel.m_ctrlPackageOrView->isHidden(), c.fourthShown) << what;
        EXPECT_EQ(panel.m_ctrlCompressOrExtract->text(), localizedString(c.third)) << what;
        const QRadioButton* buttons[] = {panel.m_ctrlCopy, panel.m_ctrlMove, panel.m_ctrlCompressOrExtract,
                                         panel.m_ctrlPackageOrView};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(buttons[i]->isChecked(), i == c.on) << what << " button " << i;

        // The choice goes into the direction's half, in the field of the dragged kind, and nowhere else.
        DragDropConfig all;
        all.sAppToOutside = {A::askMe, N::askMe, N::askMe};
        all.sOutsideToApp = all.sAppToOutside;
        DragDropConfig written = all;
        panel.getUserSelectOperate(written);
        const DragWayConfig& half =
            c.direction == DragType::AppToOutside ? written.sAppToOutside : written.sOutsideToApp;
        const DragWayConfig& otherHalf =
            c.direction == DragType::AppToOutside ? written.sOutsideToApp : written.sAppToOutside;
        EXPECT_EQ(half.iArchiveDragWay != A::askMe, c.written == archiveWay) << what;
        EXPECT_EQ(half.iNorArchiveDragWay != N::askMe, c.written == normalWay) << what;
        EXPECT_EQ(half.iMixFileDragWay != N::askMe, c.written == mixedWay) << what;
        EXPECT_EQ(otherHalf, all.sAppToOutside) << what;
    }
    _G_ = saved;
}
