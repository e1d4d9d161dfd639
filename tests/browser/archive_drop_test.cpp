// Files dropped on the archive pane's outline, with synthetic drop events and the real engine: what each
// way makes and where, the refusals, and the work of a drop under the progress sheet.

#include "operations/operation_host.h"
#include "operations/zip_manager.h"
#include "platform/access_prompt.h"
#include "platform/access_query.h"
#include "platform/progress_sheet.h"
#include "archive_drop_fixture.h"

#include <QDir>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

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
