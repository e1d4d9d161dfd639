// The archive pane's commands on local rows (Trash, show in the file manager, rename) and a drop on a
// folder that may not be written, on temporary folders.

#include "browser/result_rows.h"
#include "dragdrop/archive_drop.h"
#include "dragdrop/drag_view_controller.h"
#include "itemviews/name_editing.h"
#include "itemviews/outline_model.h"
#include "model/settings_records.h"
#include "operations/launcher_services.h"
#include "platform/file_revealer.h"
#include "platform/sound_player.h"
#include "platform/trash.h"
#include "drag_fixtures.h"

#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <gtest/gtest.h>

using namespace browser_test;

namespace {

// Moves into a folder of its own, except the paths it is told to refuse; records what it was given.
class RecordingTrash : public platform::Trash {
public:
    explicit RecordingTrash(QString bin) : m_bin(std::move(bin)) { platform::setTrash(this); }
    ~RecordingTrash() override { platform::setTrash(nullptr); }
    bool moveToTrash(const QString& path, QString* errorText) override
    {
        given << path;
        if (refused.contains(path)) {
            if (errorText)
                *errorText = QStringLiteral("Read-only file system");
            return false;
        }
        return QDir().rename(path, m_bin + u'/' + QFileInfo(path).fileName());
    }
    QStringList given;
    QStringList refused;

private:
    QString m_bin;
};

class RecordingSounds : public platform::SoundPlayer {
public:
    RecordingSounds() { platform::setSoundPlayer(this); }
    ~RecordingSounds() override { platform::setSoundPlayer(nullptr); }
    void play(const QString& path) override { played << path; }
    QStringList played;
};

class RecordingRevealer : public platform::FileRevealer {
public:
    RecordingRevealer() { platform::setFileRevealer(this); }
    ~RecordingRevealer() override { platform::setFileRevealer(nullptr); }
    void revealFiles(const QStringList& paths, platform::DesktopAct) override { calls << paths; }
    QList<QStringList> calls;
};

// Folder checks and the folder panel: the listed folders may not be written; the panel answers with
// `answer` once (none: the user cancels).
class GrantLaunchers : public LauncherServices {
public:
    GrantLaunchers() { setLauncherServices(this); }
    ~GrantLaunchers() override { setLauncherServices(nullptr); }
    bool checkAccess(const QString& dir) override { return !locked.contains(QDir::cleanPath(dir)); }
    void chooseFolder(const FolderPanelRequest& request, std::function<void(const QString&)> onChosen) override
    {
        panels << request;
        if (const std::optional<QString> chosen = std::exchange(answer, std::nullopt))
            onChosen(*chosen);
    }
    QStringList locked;
    std::optional<QString> answer;
    QList<FolderPanelRequest> panels;
};

// R/Docs/{a.txt, b.txt, gone.txt, sub/in.txt}, R/Out/new.txt, R/Bin (the Trash).
class LocalCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = _G_;
        root = scratch("commands") + u'/';
        docs = root + "Docs";
        for (const char* name : {"Docs/a.txt", "Docs/b.txt", "Docs/gone.txt", "Docs/sub/in.txt", "Out/new.txt"})
            writeFile(root + name, name);
        QDir().mkpath(root + "Bin");
        pane.resize(800, 600);
        pane.show();
        pane.m_iSortBy = SortBy::name;
        pane.m_hooks.itemsRemoved = [this](const QList<TreeItemPtr>& items) {
            for (const TreeItemPtr& item : items)
                removed << QFileInfo(item->getItemData()->m_strFilePath).fileName();
        };
        pane.showLocalFileContent(docs);
        ASSERT_TRUE(waitLoaded(pane));
        _G_.sDragDropConfig.sOutsideToApp = {ArchiveFileDragWay::copy, NorArchiveFileDragWay::copy,
                                             NorArchiveFileDragWay::copy};
    }
    void TearDown() override { _G_ = saved; }

    QStringList rowsShown(const QModelIndex& parent = {}) const
    {
        QStringList out;
        for (int r = 0; r < pane.m_model->rowCount(parent); ++r)
            out << pane.m_model->data(pane.m_model->index(r, 0, parent)).toString();
        return out;
    }
    QModelIndex rowNamed(const QString& name, const QModelIndex& parent = {}) const
    {
        const int r = int(rowsShown(parent).indexOf(name));
        return r < 0 ? QModelIndex() : pane.m_model->index(r, 0, parent);
    }
    QModelIndex expandedSub()
    {
        const QModelIndex sub = rowNamed("sub");
        pane.m_ctrlArchiveTable->expand(sub);
        QSignalSpy read(pane.m_model, &OutlineModel::folderRead);
        if (pane.m_model->rowCount(sub) == 0)
            read.wait(10000);
        return sub;
    }
    void selectRows(const QList<QModelIndex>& rows)
    {
        pane.m_ctrlArchiveTable->selectionModel()->clearSelection();
        for (const QModelIndex& index : rows)
            pane.m_ctrlArchiveTable->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    bool dropOnRow(const QString& path, const QString& rowName)
    {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        QWidget* viewport = pane.m_ctrlArchiveTable->viewport();
        const QPoint at = pane.m_ctrlArchiveTable->visualRect(rowNamed(rowName)).center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &enter);
        QDropEvent event(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &event);
        QCoreApplication::processEvents();
        // A copy runs as a job; its files are there when it ends.
        EXPECT_TRUE(waitIdle());
        return event.isAccepted();
    }

    GlobalConfig saved;
    QString root;
    QString docs;
    ArchiveViewController pane;
    QStringList removed;
};

}  // namespace

TEST_F(LocalCommands, TrashMovesWhatItCanOnceAndNeverCountsAFileAlreadyGone)
{
    RecordingTrash trash(root + "Bin");
    RecordingSounds sounds;
    trash.refused << docs + "/b.txt";
    const QModelIndex sub = expandedSub();
    selectRows({rowNamed("a.txt"), rowNamed("b.txt"), rowNamed("gone.txt"), sub, rowNamed("in.txt", sub)});
    QFile::remove(docs + "/gone.txt");
    pane.moveToTrashAtMenu();

    // The folder goes once with what it holds; its selected child is not asked for on its own.
    EXPECT_EQ(trash.given, (QStringList{docs + "/a.txt", docs + "/b.txt", docs + "/sub"}));
    EXPECT_TRUE(QFileInfo::exists(root + "Bin/sub/in.txt"));
    // The refused file keeps its row; the file already gone is not asked for, but its row goes, and what
    // left the pane leaves the toolbar.
    EXPECT_EQ(rowsShown(), (QStringList{"b.txt"}));
    EXPECT_EQ(removed, (QStringList{"a.txt", "gone.txt", "sub"}));
    EXPECT_TRUE(QFileInfo::exists(docs + "/b.txt"));
    EXPECT_EQ(sounds.played.size(), 1);
    // The refusal is told in the window, with why.
    QMessageBox* alert = visibleAlert(pane);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alertText(*alert), localizedString("msg.trashRefused").arg("b.txt", "Read-only file system"));
    alert->close();

    // A row that already left the tree stands for nothing: its file is not touched.
    const TreeItemPtr b = pane.m_model->itemFromIndex(rowNamed("b.txt"));
    pane.m_model->removeItem(b);
    trash.refused.clear();
    QList<TreeItemPtr> gone;
    EXPECT_FALSE(globalMoveToTrashOfSelectItem(pane.m_model, {b}, gone));
    EXPECT_TRUE(gone.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(docs + "/b.txt"));
    // Nothing moved: no sound.
    EXPECT_EQ(sounds.played.size(), 1);

    // A row whose file is already gone, alone: its row goes, and still nothing went to the Trash.
    auto vanished = std::make_shared<FileInfo>();
    vanished->m_strFilePath = docs + "/vanished.txt";
    const QList<TreeItemPtr> shownRow = pane.insertNewItemInTable(pane.m_model->showItem(), {vanished});
    ASSERT_EQ(shownRow.size(), 1);
    EXPECT_FALSE(globalMoveToTrashOfSelectItem(pane.m_model, shownRow, gone));
    EXPECT_EQ(gone, shownRow);
    EXPECT_FALSE(pane.m_model->indexForItem(shownRow.first()).isValid());
    EXPECT_EQ(sounds.played.size(), 1);
}

TEST_F(LocalCommands, ShowInFileManagerAndRenameActOnTheSelection)
{
    RecordingRevealer revealer;
    pane.m_ctrlArchiveTable->selectionModel()->clearSelection();
    pane.showInFinderAtMenu();
    pane.renameAtMenu();
    EXPECT_TRUE(revealer.calls.isEmpty());
    EXPECT_FALSE(pane.m_ctrlArchiveTable->findChild<QLineEdit*>()) << "no row, no editor";

    const QModelIndex sub = expandedSub();
    selectRows({rowNamed("a.txt"), sub, rowNamed("in.txt", sub)});
    pane.showInFinderAtMenu();
    ASSERT_EQ(revealer.calls.size(), 1);
    EXPECT_EQ(revealer.calls.first(), (QStringList{docs + "/a.txt", docs + "/sub"}));

    selectRows({rowNamed("b.txt")});
    pane.renameAtMenu();
    QLineEdit* editor = pane.m_ctrlArchiveTable->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->text(), "b.txt");
    globalSetTableTextEditable(pane.m_ctrlArchiveTable, rowNamed("b.txt"), false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane.m_ctrlArchiveTable->findChild<QLineEdit*>() == nullptr; }, 2000));

    // Of several selected rows, the one selected last is edited: the current row when it is selected,
    // else the lowest.
    const struct {
        const char* current;
        const char* edited;
    } cases[] = {{"a.txt", "a.txt"}, {"b.txt", "b.txt"}, {"sub", "b.txt"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current);
        selectRows({rowNamed("a.txt"), rowNamed("b.txt")});
        pane.m_ctrlArchiveTable->selectionModel()->setCurrentIndex(rowNamed(c.current), QItemSelectionModel::NoUpdate);
        pane.renameAtMenu();
        ASSERT_TRUE(QTest::qWaitFor([&] { return pane.m_ctrlArchiveTable->findChild<QLineEdit*>() != nullptr; }, 2000));
        editor = pane.m_ctrlArchiveTable->findChild<QLineEdit*>();
        EXPECT_EQ(editor->text(), c.edited);
        globalSetTableTextEditable(pane.m_ctrlArchiveTable, rowNamed(c.edited), false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return pane.m_ctrlArchiveTable->findChild<QLineEdit*>() == nullptr; }, 2000));
    }
}

TEST_F(LocalCommands, DropOnAFolderThatMayNotBeWrittenAsksForAGrantFirst)
{
    GrantLaunchers launchers;
    launchers.locked << docs + "/sub";

    // Cancel: nothing is copied, though the drop was taken.
    EXPECT_TRUE(dropOnRow(root + "Out/new.txt", "sub"));
    ASSERT_EQ(launchers.panels.size(), 1);
    EXPECT_EQ(QDir::cleanPath(launchers.panels.first().strDefaultDirPath), docs + "/sub");
    EXPECT_EQ(launchers.panels.first().strPrompt, localizedString("msg.grantPermission"));
    EXPECT_FALSE(QFileInfo::exists(docs + "/sub/new.txt"));

    // A confirmed folder that may be written takes the drop.
    launchers.answer = root + "Out/Granted";
    QDir().mkpath(*launchers.answer);
    EXPECT_TRUE(dropOnRow(root + "Out/new.txt", "sub"));
    EXPECT_TRUE(QFileInfo::exists(root + "Out/Granted/new.txt"));
    EXPECT_FALSE(QFileInfo::exists(docs + "/sub/new.txt"));

    // With the way left to the user, the choice panel offers the confirmed folder and its OK copies there.
    _G_.sDragDropConfig.sOutsideToApp.iNorArchiveDragWay = NorArchiveFileDragWay::askMe;
    launchers.answer = root + "Out/Asked";
    QDir().mkpath(*launchers.answer);
    EXPECT_TRUE(dropOnRow(root + "Out/new.txt", "sub"));
    DragViewController* panel = pane.findChild<DragViewController*>();
    ASSERT_TRUE(panel);
    panel->m_ctrlCopy->setChecked(true);
    panel->clickOKButton();
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(QFileInfo::exists(root + "Out/Asked/new.txt"));

    // A folder that may be written is not asked about.
    launchers.panels.clear();
    _G_.sDragDropConfig.sOutsideToApp.iNorArchiveDragWay = NorArchiveFileDragWay::copy;
    EXPECT_TRUE(dropOnRow(root + "Out/new.txt", "a.txt"));
    EXPECT_TRUE(launchers.panels.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(docs + "/new.txt"));
}

// After a drop's job the sources of each finished result go to the Trash, in order, also those of an
// extraction that wrote nothing (an archive of deleted entries only: a success without a destination),
// as from the toolbar; a result without sources moves nothing.
TEST(DropSourcesToTrash, TheSourcesOfEveryFinishedResult)
{
    const QString root = scratch("drop-trash") + u'/';
    QDir().mkpath(root + "Bin");
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"})
        writeFile(root + name);
    RecordingTrash trash(root + "Bin");
    const QList<ResultInfo> results = {
        {{root + "a.txt", root + "b.txt"}, root + "ab.zip"},
        {{root + "c.txt"}, QString()},
        {{}, root + "nothing.zip"},
        {{root + "d.txt"}, root + "d.zip"},
    };
    globalOnlyMoveSourceFileToTrash(results);
    EXPECT_EQ(trash.given, (QStringList{root + "a.txt", root + "b.txt", root + "c.txt", root + "d.txt"}));
    globalOnlyMoveSourceFileToTrash({});
    EXPECT_EQ(trash.given.size(), 4);
}
