// Rows dragged out of the archive pane, with a stand-in receiver that reads the drag as a file manager
// does (asks for the URLs, then copies or moves what they name), and the real engine.

#include "browser/operations_backend.h"
#include "browser/result_rows.h"
#include "dragdrop/drag_folders.h"
#include "dragdrop/drag_out.h"
#include "dragdrop/drag_view_controller.h"
#include "dragdrop/file_drag_view.h"
#include "operations/operation_host.h"
#include "operations/operation_results.h"
#include "operations/operations_startup.h"
#include "platform/notifier.h"
#include "services/pasteboard_types.h"
#include "drag_fixtures.h"
#include "support/test_env.h"

#include <QDrag>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <optional>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace browser_test;

namespace {

// Records what the operations would tell the user: notifications, results shown in the file manager,
// problems.
class RecordingHost : public OperationHost, public platform::Notifier {
public:
    RecordingHost()
    {
        ZipManager::share().setHost(this);
        platform::setNotifier(this);
    }
    ~RecordingHost() override
    {
        platform::setNotifier(nullptr);
        ZipManager::share().setHost(nullptr);
    }
    void notify(const QString&, const QString& message, const std::optional<QString>&,
                platform::NotificationShown shown) override
    {
        notices << message;
        if (shown)
            shown(true);
    }
    void revealFiles(const QStringList& paths) override { revealed << paths; }
    void showMessage(const QString&) override {}
    void showItemProblems(const QString& title, const QString& message, const QStringList& lines, bool) override
    {
        problems << title + u'|' + message + u'|' + lines.join(u'|');
    }
    QStringList revealed;
    QStringList notices;
    QStringList problems;
};

// What the stand-in receiver saw and did.
struct Receiver {
    // The action it reports; for MoveAction it moves the files (when `really`), else it copies them.
    Qt::DropAction action = Qt::CopyAction;
    bool reallyMove = true;
    QString into;
    int drags = 0;
    Qt::DropActions offered;
    bool madeBeforeAsked = false;
    QList<QUrl> urls;
    std::function<void()> meanwhile;
    // Takes the drop first and reads the data only after the drag ended, as X11 receivers may.
    bool readsLate = false;
    QPointer<QMimeData> late;
};

bool copyTree(const QString& from, const QString& to)
{
    if (!QFileInfo(from).isDir())
        return QFile::copy(from, to);
    QDir().mkpath(to);
    for (const QString& name : QDir(from).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        if (!copyTree(from + u'/' + name, to + u'/' + name))
            return false;
    return true;
}

class DragOut : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = _G_;
        initOperations();
        setBrowserArchiveBackend(&backend);
        setResultPane(&resultRows);
        drag_folders::setGraceSeconds(0);
        root = scratch("dragout") + u'/';
        src = root + "src";
        for (const char* name : {"src/top.txt", "src/dir/inner.txt", "src/-n.txt", "src/other.txt"})
            writeFile(root + name, QByteArray("data of ") + name);
        ASSERT_TRUE(makeZip(root + "a.zip", src, {"top.txt", "dir", "-n.txt"}));
        ASSERT_TRUE(makeZip(src + "/b.zip", src, {"top.txt"}));
        ASSERT_TRUE(makeZip(src + "/c.zip", src, {"dir", "other.txt"}));
        QDir().mkpath(root + "receiver");
        receiver.into = root + "receiver";
        setDragExecutor([this](QDrag& drag, Qt::DropActions actions, Qt::DropAction) { return receive(drag, actions); });
        pane.resize(800, 600);
        pane.show();
        pane.m_iSortBy = SortBy::name;
        show(src);
    }
    void TearDown() override
    {
        waitIdle();
        setDragExecutor(nullptr);
        setLargeDragLimits({});
        drag_folders::removeAll();
        drag_folders::setGraceSeconds(60);
        setResultPane(nullptr);
        setBrowserArchiveBackend(nullptr);
        _G_ = saved;
    }

    void show(const QString& path)
    {
        pane.showLocalFileContent(path);
        ASSERT_TRUE(waitLoaded(pane));
    }

    Qt::DropAction receive(QDrag& drag, Qt::DropActions actions)
    {
        ++receiver.drags;
        receiver.offered = actions;
        auto* data = qobject_cast<ArchiveDragMimeData*>(drag.mimeData());
        receiver.madeBeforeAsked = data && !data->extractedUrls().isEmpty();
        if (receiver.readsLate) {
            receiver.late = drag.mimeData();
            return receiver.action;
        }
        receiver.urls = drag.mimeData()->urls();
        if (receiver.meanwhile)
            receiver.meanwhile();
        for (const QUrl& url : receiver.urls) {
            const QString from = url.toLocalFile();
            const QString to = receiver.into + u'/' + QFileInfo(from).fileName();
            if (receiver.action == Qt::MoveAction && receiver.reallyMove)
                QFile::rename(from, to);
            else if (receiver.action != Qt::IgnoreAction)
                copyTree(from, to);
        }
        return receiver.urls.isEmpty() ? Qt::IgnoreAction : receiver.action;
    }

    // Drags the rows (by name) out with the settings' ways.
    Qt::DropAction dragOut(const QStringList& names)
    {
        selectRows(pane, names);
        return globalOutlineView(pane.m_ctrlArchiveTable, globalDragDataForSelection(&pane));
    }

    void setWays(ArchiveFileDragWay archives, NorArchiveFileDragWay others, NorArchiveFileDragWay mixed)
    {
        _G_.sDragDropConfig.sAppToOutside = {archives, others, mixed};
    }

    // The drag folders of this run that are still there.
    static QStringList dragFolders()
    {
        return QDir(drag_folders::root()).entryList({QStringLiteral("drag-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    }

    QStringList received() const
    {
        QStringList names = QDir(receiver.into).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        names.sort();
        return names;
    }

    GlobalConfig saved;
    OperationsArchiveBackend backend;
    ArchiveViewController pane;
    ArchiveResultRows resultRows{&pane};
    Receiver receiver;
    QString root;
    QString src;
};

}  // namespace

TEST_F(DragOut, EntriesAreExtractedIntoAPrivateFolderWhenAskedFor)
{
    RecordingHost revealer;
    show(root + "a.zip");
    selectRows(pane, {"dir", "-n.txt"});

    std::unique_ptr<ArchiveDragMimeData> data(globalDragDataForSelection(&pane));
    ASSERT_NE(data, nullptr);
    // Under the file-list type alone, which is the type file managers take files under.
    EXPECT_EQ(data->formats(), QStringList{PasteboardType::filenamesNewType()});
    EXPECT_TRUE(data->hasFormat("text/uri-list"));
    // Nothing is extracted before the receiver asks, and the application's drop places do not ask.
    EXPECT_TRUE(FileDragView::droppedFilePaths(data.get(), PasteboardType::filenamesNewType()).isEmpty());
    EXPECT_TRUE(data->extractedUrls().isEmpty());
    const QList<QUrl> urls = data->urls();
    ASSERT_EQ(urls.size(), 2);
    // The files are for the receiver: the file manager is not opened on the drag's private folder.
    EXPECT_TRUE(revealer.revealed.isEmpty());
    QStringList names;
    for (const QUrl& url : urls) {
        ASSERT_TRUE(url.isLocalFile());
        names << QFileInfo(url.toLocalFile()).fileName();
        // In the drag root, in a folder of this drag that only the user may enter.
        EXPECT_EQ(QFileInfo(QFileInfo(url.toLocalFile()).path()).path() + u'/', drag_folders::root());
        EXPECT_EQ(QFileInfo(QFileInfo(url.toLocalFile()).path()).permissions() & (QFile::ReadGroup | QFile::ReadOther),
                  QFile::Permissions());
    }
    names.sort();
    // An entry whose name starts with "-" is an entry, not an option.
    EXPECT_EQ(names, (QStringList{"-n.txt", "dir"}));
    for (const QUrl& url : urls)
        if (url.fileName() == "dir") {
            EXPECT_TRUE(QFileInfo::exists(url.toLocalFile() + "/inner.txt"));
        }
    // Asked again, the same files: the extraction runs once per drag. Read under the file-list type as a
    // file manager reads the list, the same files too.
    EXPECT_EQ(data->urls(), urls);
    EXPECT_EQ(PasteboardType::readUrls(data.get(), PasteboardType::filenamesNewType()), urls);
}

TEST_F(DragOut, EveryWayOfLocalRows)
{
    // What the drag makes is the receiver's: its private folder is never announced nor revealed.
    RecordingHost host;
    _G_.sCompressConfig.iFormat = CompressFormat::_7z;
    _G_.sPackageConfig.iFormat = CompressFormat::zip;
    _G_.sGeneralConfig.bSaveIgnoreExtension = true;
    struct Case {
        const char* name;
        DragWayConfig ways;
        QStringList rows;
        QStringList received;      // what the receiver ends up with
        QStringList archived;      // for compress and package: the archive's names
        bool madeByTheDrag;        // the URLs name files of the drag's folder
    };
    using A = ArchiveFileDragWay;
    using N = NorArchiveFileDragWay;
    const QList<Case> cases = {
        {"copy", {A::copy, N::copy, N::copy}, {"top.txt", "dir"}, {"dir", "top.txt"}, {}, false},
        // Named after the first dragged row (the outline's order), in the compress format.
        {"compress", {A::copy, N::compress, N::copy}, {"top.txt", "other.txt", "dir"}, {"dir.7z"},
         {"dir", "dir/inner.txt", "other.txt", "top.txt"}, true},
        // A mixture goes by the mixed way: a package of everything, archives included.
        // A file's name loses its extension (the general setting is on here).
        {"package", {A::copy, N::copy, N::package}, {"b.zip", "other.txt"}, {"b.zip"},
         {"b.zip", "other.txt"}, true},
        // Each archive extracted: one item lands as itself, several in a folder of their own.
        {"extract", {A::uncompressOnly, N::copy, N::copy}, {"b.zip", "c.zip"}, {"c", "top.txt"}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(brambole::test::removeScratchTree(receiver.into.toStdString()));
        QDir().mkpath(receiver.into);
        _G_.sDragDropConfig.sAppToOutside = c.ways;
        EXPECT_EQ(dragOut(c.rows), Qt::CopyAction);
        EXPECT_EQ(receiver.offered, Qt::DropActions(Qt::CopyAction));
        EXPECT_FALSE(receiver.madeBeforeAsked);
        EXPECT_EQ(received(), c.received);
        for (const QUrl& url : receiver.urls)
            EXPECT_EQ(url.toLocalFile().startsWith(drag_folders::root()), c.madeByTheDrag) << url.toString().toStdString();
        if (!c.archived.isEmpty()) {
            EXPECT_EQ(archiveNames(receiver.into + u'/' + c.received.first()), c.archived);
        }
        // The dragged files stay where they were.
        for (const QString& row : c.rows)
            EXPECT_TRUE(QFileInfo::exists(src + u'/' + row));
        // (A notification is posted before the job's end, which the drag waited for.)
        EXPECT_EQ(host.notices, QStringList());
        EXPECT_EQ(host.revealed, QStringList());
    }
    EXPECT_EQ(received(), (QStringList{"c", "top.txt"}));
    EXPECT_TRUE(QFileInfo::exists(receiver.into + "/c/dir/inner.txt"));
    // The folders of finished drags go at the next drag once the receiver had its time (none here).
    EXPECT_FALSE(dragFolders().isEmpty());
    drag_folders::sweep();
    EXPECT_TRUE(dragFolders().isEmpty());
}

TEST_F(DragOut, AReceiverThatReadsAfterTheDragEndedStillGetsTheFiles)
{
    _G_.sCompressConfig.iFormat = CompressFormat::zip;
    _G_.sCompressConfig.bDeleteSource = true;
    setWays(ArchiveFileDragWay::copy, NorArchiveFileDragWay::compress, NorArchiveFileDragWay::copy);
    receiver.readsLate = true;
    EXPECT_EQ(dragOut({"other.txt"}), Qt::CopyAction);
    ASSERT_TRUE(receiver.late);
    const QList<QUrl> urls = receiver.late->urls();
    ASSERT_EQ(urls.size(), 1);
    EXPECT_EQ(archiveNames(urls.first().toLocalFile()), QStringList{"other.txt"});
    // Taken and made: a finished operation, whose source goes to the Trash as the settings ask.
    EXPECT_FALSE(QFileInfo::exists(src + "/other.txt"));

    // A drag nobody took makes nothing, even when asked afterwards.
    receiver.action = Qt::IgnoreAction;
    dragOut({"top.txt"});
    ASSERT_TRUE(receiver.late);
    EXPECT_TRUE(receiver.late->urls().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(src + "/top.txt"));
}

TEST_F(DragOut, MoveLeavesTheRowsOfWhatTheReceiverTookAway)
{
    setWays(ArchiveFileDragWay::move, NorArchiveFileDragWay::move, NorArchiveFileDragWay::move);
    receiver.action = Qt::MoveAction;
    // Both actions are offered; the receiver moves; the rows of the moved files leave.
    EXPECT_EQ(dragOut({"top.txt", "dir"}), Qt::MoveAction);
    EXPECT_EQ(receiver.offered, Qt::CopyAction | Qt::MoveAction);
    EXPECT_EQ(received(), (QStringList{"dir", "top.txt"}));
    EXPECT_FALSE(rowNames(pane).contains("top.txt"));
    EXPECT_FALSE(rowNames(pane).contains("dir"));

    // A receiver that says "move" but leaves the file: the row stays.
    receiver.reallyMove = false;
    EXPECT_EQ(dragOut({"other.txt"}), Qt::MoveAction);
    EXPECT_TRUE(rowNames(pane).contains("other.txt"));

    // A file that was already gone when the drag started never counts as moved.
    receiver.reallyMove = true;
    QFile::remove(src + "/-n.txt");
    EXPECT_EQ(dragOut({"-n.txt", "b.zip"}), Qt::MoveAction);
    EXPECT_TRUE(rowNames(pane).contains("-n.txt"));
    EXPECT_FALSE(rowNames(pane).contains("b.zip"));

    // A row that left the tree while the drag ran is not used again, and no other row goes.
    receiver.meanwhile = [this] { pane.m_model->removeItem(itemNamed(pane, "c.zip")); };
    const QStringList before = rowNames(pane);
    EXPECT_EQ(dragOut({"c.zip"}), Qt::MoveAction);
    EXPECT_EQ(rowNames(pane), QStringList(before).filter(QRegularExpression("^(?!c\\.zip$)")));
    // Nothing was made for a move.
    EXPECT_TRUE(dragFolders().isEmpty());
}

TEST_F(DragOut, AskOpensThePanelWhoseOkStartsTheDragWithTheChoice)
{
    setWays(ArchiveFileDragWay::askMe, NorArchiveFileDragWay::askMe, NorArchiveFileDragWay::askMe);
    _G_.sPackageConfig.iFormat = CompressFormat::tar;
    _G_.sGeneralConfig.bSaveIgnoreExtension = false;
    EXPECT_EQ(dragOut({"top.txt"}), Qt::IgnoreAction);
    auto* panel = openPanel(pane);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(receiver.drags, 0);
    EXPECT_EQ(panel->m_ctrlDragDstPath->text(), localizedString("msg.toColon") + localizedString("msg.dropPlace"));
    panel->m_ctrlPackageOrView->setChecked(true);
    panel->findChild<QPushButton*>("ok")->click();
    ASSERT_TRUE(waitFor([&] { return receiver.drags == 1; }, 20000));
    EXPECT_EQ(received(), QStringList{"top.txt.tar"});
    EXPECT_EQ(archiveNames(receiver.into + "/top.txt.tar"), QStringList{"top.txt"});
    // OK used the choice once; the setting still asks.
    EXPECT_EQ(_G_.sDragDropConfig.sAppToOutside.iNorArchiveDragWay, NorArchiveFileDragWay::askMe);

    // Archives: copy, move, extract; Cancel drags nothing.
    dragOut({"b.zip"});
    panel = openPanel(pane);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->m_ctrlPackageOrView->isHidden());
    EXPECT_EQ(panel->m_ctrlCompressOrExtract->text(), localizedString("msg.extract"));
    panel->clickCancelButton();
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.drags, 1);

    // A pane that keeps its files in place (no move among the actions) is offered no move either.
    _G_.sDragDropConfig.sAppToOutside.iNorArchiveDragWay = NorArchiveFileDragWay::move;
    DragOutRequest request;
    panel = popupDragOutPanel(request, {src + "/top.txt"}, Qt::CopyAction, pane.m_ctrlArchiveTable->viewport(), {});
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->m_ctrlMove->isHidden());
    EXPECT_TRUE(panel->m_ctrlCompressOrExtract->isChecked());
    panel->clickCancelButton();

    // The panel opens below the first dragged row, whichever row the drag was taken by; with no dragged
    // row shown there is none.
    QAbstractItemView* table = pane.m_ctrlArchiveTable;
    selectRows(pane, {"b.zip", "top.txt"});
    QModelIndexList rows;
    for (const QModelIndex& index : table->selectionModel()->selectedRows())
        rows << index;
    ASSERT_EQ(rows.size(), 2);
    std::sort(rows.begin(), rows.end(), [&](const QModelIndex& a, const QModelIndex& b) {
        return table->visualRect(a).top() < table->visualRect(b).top();
    });
    table->selectionModel()->setCurrentIndex(rows.last(), QItemSelectionModel::NoUpdate);
    EXPECT_EQ(globalOutlineView(table, globalDragDataForSelection(&pane)), Qt::IgnoreAction);
    panel = openPanel(pane);
    ASSERT_NE(panel, nullptr);
    // (The window system may shift a popup by its frame.)
    const QPoint below = table->viewport()->mapToGlobal(table->visualRect(rows.first()).bottomLeft());
    EXPECT_LE((panel->pos() - below).manhattanLength(), 4);
    panel->clickCancelButton();
    QCoreApplication::processEvents();
    ArchiveDragMimeData* unshown = globalDragDataForSelection(&pane);
    table->clearSelection();
    EXPECT_EQ(globalOutlineView(table, unshown), Qt::IgnoreAction);
    EXPECT_EQ(openPanel(pane), nullptr);
    EXPECT_EQ(receiver.drags, 1);
}

TEST_F(DragOut, LargeDragsAreMadeBeforeTheDragUnderTheSheetAndCancelLeavesNothing)
{
    _G_.sCompressConfig.iFormat = CompressFormat::zip;
    _G_.sCompressConfig.bDeleteSource = true;
    setWays(ArchiveFileDragWay::copy, NorArchiveFileDragWay::compress, NorArchiveFileDragWay::copy);
    setLargeDragLimits({1, 1});
    {
        // Made first, under the sheet; the receiver finds it ready.
        RecordingSheets sheets;
        EXPECT_EQ(dragOut({"other.txt"}), Qt::CopyAction);
        EXPECT_TRUE(receiver.madeBeforeAsked);
        EXPECT_EQ(sheets.messages, QStringList{localizedString("msg.compressingFiles")});
        EXPECT_EQ(received(), QStringList{"other.zip"});
        // A taken drop is a finished operation: with delete-source on, the source goes to the Trash.
        EXPECT_FALSE(QFileInfo::exists(src + "/other.txt"));
    }
    {
        // Nobody takes the drag: what was made goes at once and the source stays.
        receiver.action = Qt::IgnoreAction;
        dragOut({"top.txt"});
        EXPECT_TRUE(dragFolders().isEmpty());
        EXPECT_TRUE(QFileInfo::exists(src + "/top.txt"));
        receiver.action = Qt::CopyAction;
    }
    struct Case {
        const char* name;
        QString shown;
        QStringList rows;
        QString sheet;
    };
    const QList<Case> cases = {
        {"compress", src, {"top.txt", "dir"}, "msg.compressingFiles"},
        {"entries", root + "a.zip", {"dir", "top.txt"}, "msg.extractingFiles"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show(c.shown);
        RecordingSheets cancelling(true);
        const int drags = receiver.drags;
        EXPECT_EQ(dragOut(c.rows), Qt::IgnoreAction);
        EXPECT_EQ(cancelling.messages, QStringList{localizedString(c.sheet)});
        // Cancel: no drag, and nothing left behind.
        EXPECT_EQ(receiver.drags, drags);
        EXPECT_TRUE(dragFolders().isEmpty());
    }
    EXPECT_TRUE(QFileInfo::exists(src + "/top.txt"));
    EXPECT_TRUE(QFileInfo::exists(src + "/dir/inner.txt"));
}

// An archive the drag cannot extract on the way is told, with the reason, as a failed compression on
// the way is: whether the receiver asked for it or a large drag made it first under the sheet.
TEST_F(DragOut, AFailedExtractionOnTheWayIsToldOnceWithTheReason)
{
    RecordingHost host;
    writeFile(src + "/bad.zip", "this is not an archive at all");
    show(src);
    setWays(ArchiveFileDragWay::uncompressOnly, NorArchiveFileDragWay::copy, NorArchiveFileDragWay::copy);
    struct Case {
        const char* name;
        LargeDragLimits limits;
    };
    const Case cases[] = {{"asked for by the receiver", {}}, {"made first, for its size", {1, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setLargeDragLimits(c.limits);
        host.problems.clear();
        const int drags = receiver.drags;
        EXPECT_EQ(dragOut({"bad.zip"}), Qt::IgnoreAction);
        ASSERT_TRUE(waitFor([&] { return !host.problems.isEmpty(); }, 20000));
        QCoreApplication::processEvents();
        EXPECT_EQ(host.problems,
                  QStringList{"bad.zip|" + localizedString("msg.extractFail") + u'\n' +
                              localizedString("msg.extractNotArchive") + u'|'});
        EXPECT_TRUE(received().isEmpty());
        EXPECT_TRUE(dragFolders().isEmpty());
        // Made first and failed: the drag never begins.
        EXPECT_EQ(receiver.drags, drags + (c.limits.dwBytes == 1 ? 0 : 1));
    }
}

TEST(DragFolders, OnlyDragFoldersOfEndedRunsOrOfThisRunAreRemoved)
{
    const QString dragRoot = drag_folders::root();
    ASSERT_FALSE(dragRoot.isEmpty());
    EXPECT_EQ(QFileInfo(dragRoot).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther),
              QFile::Permissions());
    // A process that has ended: its pid names no process now.
    QProcess ended;
    ended.start("true");
    ASSERT_TRUE(ended.waitForStarted(60000));
    const QString deadPid = QString::number(ended.processId());
    ASSERT_TRUE(ended.waitForFinished(60000));
    const QString outside = scratch("outside");
    writeFile(outside + "/keep.txt");
    const QString stale = dragRoot + "drag-" + deadPid + "-abc123";
    writeFile(stale + "/old.txt");
    QDir().mkpath(dragRoot + "not-a-drag");
    const QString alive = dragRoot + "drag-" + QString::number(QCoreApplication::applicationPid()) + "-xyz789";
    QDir().mkpath(alive);
    ASSERT_TRUE(QFile::link(outside, dragRoot + "drag-" + deadPid + "-link00"));

    drag_folders::removeStale();
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_TRUE(QFileInfo::exists(dragRoot + "not-a-drag"));
    EXPECT_TRUE(QFileInfo::exists(alive));
    // A link is never followed out of the drag root.
    EXPECT_TRUE(QFileInfo::exists(outside + "/keep.txt"));

    // This run's folders: kept while the drag needs them and for the grace after it; discarded at once.
    drag_folders::setGraceSeconds(3600);
    const QString first = drag_folders::create();
    const QString second = drag_folders::create();
    ASSERT_FALSE(first.isEmpty());
    drag_folders::release(first);
    drag_folders::sweep();
    EXPECT_TRUE(QFileInfo::exists(first));
    drag_folders::setGraceSeconds(0);
    drag_folders::sweep();
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_TRUE(QFileInfo::exists(second));
    // A path that is no folder of this run is not touched.
    drag_folders::discard(outside);
    drag_folders::discard(alive);
    EXPECT_TRUE(QFileInfo::exists(outside + "/keep.txt"));
    EXPECT_TRUE(QFileInfo::exists(alive));
    drag_folders::removeAll();
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_TRUE(QFileInfo::exists(alive));
    drag_folders::setGraceSeconds(60);
}

// A drag folder deeper than a path may be long (4,096 bytes) and than the process may hold descriptors
// open, as an archive's folders dragged out may be, is removed whole: by its own run, or by a later one
// (every way goes through the one removal).
TEST(DragFolders, FoldersBeyondThePathAndDescriptorLimitsAreRemoved)
{
    const QString dragRoot = drag_folders::root();
    ASSERT_FALSE(dragRoot.isEmpty());
    // A process that has ended, for a folder of an earlier run.
    QProcess ended;
    ended.start("true");
    ASSERT_TRUE(ended.waitForStarted(60000));
    const QString deadPid = QString::number(ended.processId());
    ASSERT_TRUE(ended.waitForFinished(60000));
    const QString stale = dragRoot + "drag-" + deadPid + "-deep00";
    ASSERT_TRUE(QDir().mkpath(stale));
    const auto fillDeep = [](const QString& folder) {
        // 150 levels of 31 bytes each, a file at the bottom: a path of more than 4,600 bytes, and far
        // more levels than the descriptors left below.
        const char* name = "a-folder-of-an-archive-deep-in-";
        int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int depth = 0; depth < 150 && fd >= 0; ++depth) {
            const int next = ::mkdirat(fd, name, 0755) == 0 ? ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
            ::close(fd);
            fd = next;
        }
        if (fd < 0)
            return false;
        ::close(::openat(fd, "file.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
        ::close(fd);
        return true;
    };
    ASSERT_TRUE(fillDeep(stale));
    const QString kept = dragRoot + "drag-" + QString::number(QCoreApplication::applicationPid()) + "-keep00";
    ASSERT_TRUE(QDir().mkpath(kept));

    // The removals run under a descriptor limit a few above what the process holds (the soft limit
    // only, so that it can be put back): a removal that held a descriptor a level would stop at it.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    const auto held = std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                    std::filesystem::directory_iterator());
    const rlimit few{rlim_t(held) + 32, saved.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &few), 0);
    const QString ofTheRun = drag_folders::create();
    const bool filled = !ofTheRun.isEmpty() && fillDeep(ofTheRun);
    if (filled)
        drag_folders::discard(ofTheRun);
    // This run's folder "keep00" is not of a run that ended: it stays.
    drag_folders::removeStale();
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    ASSERT_TRUE(filled);
    EXPECT_FALSE(QFileInfo::exists(ofTheRun));
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_TRUE(QDir().rmdir(kept));
}

// The rows a drag carries: a folder row stands for the rows of its direct children that follow it;
// a deeper row whose own parent was passed over is carried too. Rows without a path start no drag.
TEST(DragOutRows, AFolderRowStandsForItsDirectChildren)
{
    auto tree = std::make_shared<ZipTree>();
    const TreeItemPtr f = addChildItem(tree->getRootItem(), row("/w/F", OperateFileType::LocalDirectory));
    const TreeItemPtr s = addChildItem(f, row("/w/F/S", OperateFileType::LocalDirectory));
    const TreeItemPtr x = addChildItem(s, row("/w/F/S/x", OperateFileType::LocalNormalFile));
    const TreeItemPtr a = addChildItem(f, row("/w/F/a", OperateFileType::LocalNormalFile));
    const TreeItemPtr g = addChildItem(tree->getRootItem(), row("/w/g", OperateFileType::LocalNormalFile));
    const TreeItemPtr bare = addChildItem(tree->getRootItem(), FileInfoPtr());
    const TreeItemPtr unnamed = addChildItem(tree->getRootItem(), row("", OperateFileType::LocalNormalFile));
    struct Case {
        const char* name;
        QList<TreeItemPtr> items;
        QStringList paths;
        bool drags;
    };
    const Case cases[] = {
        {"folder, subfolder, its file", {f, s, x}, {"/w/F", "/w/F/S/x"}, true},
        {"folder and two children", {f, s, a}, {"/w/F"}, true},
        {"a file resets the folder", {f, g, a}, {"/w/F", "/w/g", "/w/F/a"}, true},
        {"rows without a record", {bare, nullptr, g}, {"/w/g"}, true},
        {"only rows without a path", {unnamed, bare}, {""}, false},
        {"nothing", {}, {}, false},
    };
    const GlobalConfig saved = _G_;
    _G_.sDragDropConfig.sAppToOutside = {ArchiveFileDragWay::copy, NorArchiveFileDragWay::copy,
                                         NorArchiveFileDragWay::copy};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<FileInfoPtr> records{std::make_shared<FileInfo>()};
        globalConvertTableItemToFileInfo(c.items, records);
        QStringList fromRecords{"stale"};
        getFilesFromFileInfo(records, fromRecords);
        EXPECT_EQ(fromRecords, c.paths);
        QStringList paths{"stale"};
        globalConvertTableItemToFile(c.items, paths);
        EXPECT_EQ(paths, c.paths);
        const std::unique_ptr<ArchiveDragMimeData> data(globalOutlineView(nullptr, nullptr, c.items));
        EXPECT_EQ(data != nullptr, c.drags);
    }
    _G_ = saved;
    QList<TreeItemPtr> items{f};
    globalConvertTableItem({nullptr, g, bare}, items);
    EXPECT_EQ(items, (QList<TreeItemPtr>{g, bare}));
}

// Rows of an archive that went after it was shown: pressed and dragged, they cannot be extracted. The
// window says so once, by the archive's name, no drag begins, and the button held on over the other rows selects none of them
// (the outline would take the moving pointer for a band from the pressed row).
TEST(ShownArchiveRoads, ADragThatCannotBeginIsToldOnceAndTheHeldButtonSelectsNothing)
{
    initOperations();
    TellingHost host;
    OperationsArchiveBackend backend;
    setBrowserArchiveBackend(&backend);
    int drags = 0;
    setDragExecutor([&](QDrag&, Qt::DropActions, Qt::DropAction) {
        ++drags;
        return Qt::IgnoreAction;
    });
    const QString root = scratch("drag-gone") + u'/';
    for (const char* name : {"alpha.txt", "bravo.txt", "charlie.txt"})
        writeFile(root + "src/" + name, name);
    ASSERT_TRUE(makeZip(root + "k.zip", root + "src", {"alpha.txt", "bravo.txt", "charlie.txt"}));
    ArchiveViewController pane;
    pane.resize(800, 600);
    pane.show();
    pane.m_iSortBy = SortBy::name;
    pane.showLocalFileContent(root + "k.zip");
    ASSERT_TRUE(waitLoaded(pane));
    ASSERT_TRUE(QFile::remove(root + "k.zip"));

    QWidget* viewport = pane.m_ctrlArchiveTable->viewport();
    auto rowCentre = [&](const char* name) {
        return pane.m_ctrlArchiveTable->visualRect(topRowNamed(pane, name)).center();
    };
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    };
    const QPoint alpha = rowCentre("alpha.txt");
    const QPoint charlie = rowCentre("charlie.txt");
    send(QEvent::MouseButtonPress, alpha, Qt::LeftButton);
    for (int step = 1; step <= 6; ++step)
        send(QEvent::MouseMove, alpha + (charlie - alpha) * step / 6 + QPoint(step, 0), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, charlie, Qt::NoButton);
    QCoreApplication::processEvents();

    EXPECT_EQ(drags, 0);
    // One alert names the archive (the pane leaves it), not a second word from the drag beside it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pane.isLoading() && visibleAlert(pane); }, 10000));
    QStringList said = host.told;
    while (QMessageBox* alert = visibleAlert(pane)) {
        said << alertText(*alert);
        alert->close();
    }
    ASSERT_EQ(said.size(), 1) << said.join(u'\n').toStdString();
    EXPECT_TRUE(said.first().contains("k.zip")) << said.first().toStdString();
    EXPECT_TRUE(pane.m_ctrlArchiveTable->selectionModel()->selectedRows().isEmpty());
    setDragExecutor(nullptr);
    setBrowserArchiveBackend(nullptr);
}
