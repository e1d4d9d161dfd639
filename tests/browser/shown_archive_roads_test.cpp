// Every road that acts on rows of the shown archive looks at the archive on disk first. Where it changed
// the pane lists it again and the road goes on with the archive as it is now; an entry it no longer
// holds is told once, by name, and nothing is written; an archive that is gone or no longer opens is
// told once and the pane leaves it.

#include "dragdrop/drag_out_data.h"
#include "itemviews/path_control.h"
#include "model/strings.h"
#include "operations/archive_open_failure.h"
#include "operations/launcher_services.h"
#include "preview/archive_preview_table.h"
#include "preview/preview_controller.h"
#include "preview/quick_look_window.h"
#include "preview/viewer_area.h"
#include "shell/selection_hooks.h"
#include "shown_archive.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace browser_test;

namespace {

// The folder panel answers with one folder; every folder may be written.
class AnsweringPanel : public LauncherServices {
public:
    explicit AnsweringPanel(QString folder) : m_folder(std::move(folder)) { setLauncherServices(this); }
    ~AnsweringPanel() override { setLauncherServices(nullptr); }
    bool checkAccess(const QString&) override { return true; }
    void chooseFolder(const FolderPanelRequest&, std::function<void(const QString&)> onChosen) override
    {
        onChosen(m_folder);
    }

private:
    QString m_folder;
};

enum class Road { extractChosen, dragOut };

// Takes the road with the selected rows: Extract Chosen Items into the folder the panel answers with, or
// the start of a drag, whose data is returned (null: no drag began).
std::unique_ptr<ArchiveDragMimeData> take(Road road, ShownArchive& shown)
{
    if (road == Road::dragOut)
        return std::unique_ptr<ArchiveDragMimeData>(globalDragDataForSelection(&shown.pane));
    shown.pane.extractChosenItems(ArchiveViewController::ChosenExtractTo::askFolder);
    return nullptr;
}

// Everything the window said: the alerts up on the pane (closed once read) and the operations' messages.
QStringList saidOnce(ShownArchive& shown, TellingHost& host)
{
    (void)QTest::qWaitFor([&] {
        return !shown.pane.isLoading() && !ZipManager::share().isWork()
               && (visibleAlert(shown.pane) || !host.told.isEmpty());
    }, 20000);
    waitIdle();
    QTest::qWait(100);
    QStringList said = host.told;
    while (QMessageBox* alert = visibleAlert(shown.pane)) {
        said << alertText(*alert);
        alert->close();
    }
    return said;
}

bool isEmptyFolder(const QString& folder)
{
    return QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

// Zip splits "NAME.zip" of 64 kB parts into `into` (below root), from 150 kB of noise and a line `seed`
// made in root/NAME, with one fixed time: splits of other seeds have parts of the same sizes.
int makeSplitZip(const QString& root, const QString& into, const QString& name, const char* seed)
{
    return shell("cd '" + root + "' && mkdir -p " + name + " && head -c 150000 /dev/urandom > " + name
                 + "/a.bin && echo " + seed + " > " + name + "/b.txt && touch -d @1000000000 " + name + "/* && cd "
                 + name + " && zip -q -0 -s 64k '" + root + into + name + ".zip' a.bin b.txt");
}

}  // namespace

// The row the preview shows, clicked again after the archive was rewritten in place, shows the entry as
// the archive holds it now; so does an archive's row in a folder, whose table the preview lists again.
TEST(ShownArchiveRoads, ARowClickedAgainShowsTheArchiveNow)
{
    const QString root = scratch("clicked-again") + u'/';
    ASSERT_TRUE(pack(root + "k.zip", {{"alpha.txt", "ONE"}, {"bravo.txt", "bee"}}));
    {
        ShownArchive shown(root, "k.zip");
        ASSERT_TRUE(shown.opened);
        EXPECT_EQ(shown.preview("alpha.txt"), "ONE");
        ASSERT_TRUE(rewriteInPlace(root + "k.zip", {{"alpha.txt", "TWO"}, {"bravo.txt", "bee"}}));
        EXPECT_EQ(shown.preview("alpha.txt"), "TWO");
    }
    {
        // A folder of the archive: the preview is given its row of the archive listed again.
        const auto packFolder = [&](const char* names) {
            return shell("cd '" + root + "' && rm -rf d next.zip && mkdir d && touch " + names
                         + " && zip -qr next.zip d && mv -f next.zip f.zip");
        };
        ASSERT_EQ(packFolder("d/x.txt"), 0);
        ShownArchive shown(root, "f.zip");
        ASSERT_TRUE(shown.opened);
        TreeItemPtr given;
        shown.pane.m_hooks.previewFile = [&](const QString& p, OperateFileType, const TreeItemPtr& item, bool) {
            shown.previewed << p;
            given = item;
        };
        EXPECT_NE(shown.preview("d"), "<not shown>");
        ASSERT_EQ(packFolder("d/x.txt d/y.txt"), 0);
        EXPECT_NE(shown.preview("d"), "<not shown>");
        ASSERT_TRUE(given);
        EXPECT_EQ(given->getChildItemCount(), 2);
    }

    ASSERT_TRUE(pack(root + "G/k.7z", {{"alpha.txt", "ONE"}, {"bravo.txt", "bee"}}));
    ShownArchive folder(root, "G", OperateFileType::LocalDirectory);
    ASSERT_TRUE(folder.opened);
    const QModelIndex row = topRowNamed(folder.pane, "k.7z");
    ASSERT_TRUE(row.isValid());
    const auto clickRow = [&] {
        folder.previewed.clear();
        folder.pane.m_ctrlArchiveTable->selectionModel()->setCurrentIndex(
            row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        folder.pane.clickArchiveTable();
        return QTest::qWaitFor([&] { return !folder.previewed.isEmpty(); }, 2000);
    };
    ASSERT_TRUE(clickRow());
    EXPECT_FALSE(clickRow()) << "an archive unchanged is listed again at every click";
    ASSERT_EQ(brambole::test::reference7z({"d", "-bd", root + "G/k.7z", "alpha.txt"}), 0);
    ASSERT_TRUE(clickRow()) << "the preview keeps the table of the archive as it was";
    EXPECT_EQ(folder.previewed.last(), root + "G/k.7z");
}

// An entry deleted from a zip or a 7z, or renamed in it, after its row was shown: Extract Chosen Items and
// a drag out of the row say once that the archive no longer holds it, and write nothing.
TEST(ShownArchiveRoads, AnEntryTheArchiveNoLongerHoldsIsToldOnce)
{
    struct Case {
        const char* archive;
        QStringList change;  // the reference command's arguments after the archive
        Road road;
    };
    const Case cases[] = {
        {"k.zip", {"d", "bravo.txt"}, Road::extractChosen}, {"k.zip", {"rn", "bravo.txt", "zulu.txt"}, Road::dragOut},
        {"k.7z", {"rn", "bravo.txt", "zulu.txt"}, Road::extractChosen}, {"k.7z", {"d", "bravo.txt"}, Road::dragOut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 %2, %3").arg(c.archive, c.change.join(u' '), c.road == Road::dragOut ? "drag" : "extract")
                         .toStdString());
        TellingHost host;
        const QString root = scratch("entry-gone") + u'/';
        const QString archive = root + c.archive;
        ASSERT_TRUE(pack(archive, {{"alpha.txt", "ONE"}, {"bravo.txt", "bee"}}));
        ShownArchive shown(root, c.archive);
        ASSERT_TRUE(shown.opened);
        ASSERT_TRUE(shown.select("bravo.txt"));
        ASSERT_EQ(brambole::test::reference7z(QStringList{c.change.first(), "-bd", archive} + c.change.mid(1)), 0);

        const QString out = root + "out";
        QDir().mkpath(out);
        AnsweringPanel panel(out);
        EXPECT_FALSE(take(c.road, shown)) << "a drag began from the row of the archive as it was";
        EXPECT_EQ(saidOnce(shown, host),
                  QStringList{localizedString("msg.entriesGoneFromArchive").arg(c.archive, "bravo.txt")});
        EXPECT_TRUE(isEmptyFolder(out));
        EXPECT_TRUE(shown.entry("alpha.txt")) << "the pane shows the archive as it is now";
        EXPECT_FALSE(shown.entry("bravo.txt"));
    }
}

// A zip removed after it was shown, and a compressed tar cut short: Extract Chosen Items and a drag out say
// once that it cannot be opened, nothing is written, and the pane goes back to the folder it lay in.
TEST(ShownArchiveRoads, AnArchiveGoneOrDamagedIsToldOnceAndLeft)
{
    struct Case {
        const char* archive;
        const char* change;
        Road road;
    };
    const Case cases[] = {
        {"k.zip", "rm -f", Road::extractChosen},
        {"k.zip", "rm -f", Road::dragOut},
        {"k.tar.gz", "truncate -s 60", Road::extractChosen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 %2, %3").arg(c.change, c.archive, c.road == Road::dragOut ? "drag" : "extract").toStdString());
        TellingHost host;
        const QString root = scratch("archive-gone") + u'/';
        const QString archive = root + "G/" + c.archive;
        ASSERT_TRUE(pack(archive, {{"alpha.txt", "ONE"}, {"bravo.txt", "bee"}}));
        ShownArchive shown(root, QString("G/") + c.archive);
        ASSERT_TRUE(shown.opened);
        ASSERT_TRUE(shown.select("alpha.txt"));
        ASSERT_EQ(shell(QString("%1 '%2'").arg(c.change, archive)), 0);

        const QString out = root + "out";
        QDir().mkpath(out);
        AnsweringPanel panel(out);
        EXPECT_FALSE(take(c.road, shown));
        const QStringList said = saidOnce(shown, host);
        ASSERT_EQ(said.size(), 1) << said.join(u'\n').toStdString();
        EXPECT_TRUE(said.first().contains(c.archive)) << said.first().toStdString();
        EXPECT_TRUE(isEmptyFolder(out));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.pane.isLoading(); }, 10000));
        EXPECT_EQ(shown.pane.m_ctrlPathControl->stringValue(), "G");
    }
}

// A compressed tar replaced after it was shown: Extract Chosen Items goes on with the archive as it is now.
TEST(ShownArchiveRoads, ExtractChosenItemsOfAReplacedArchiveTakesItAsItIsNow)
{
    TellingHost host;
    const QString root = scratch("replaced") + u'/';
    ASSERT_TRUE(pack(root + "k.tar.gz", {{"alpha.txt", "ONE"}, {"bravo.txt", "bee"}}));
    ShownArchive shown(root, "k.tar.gz");
    ASSERT_TRUE(shown.opened);
    ASSERT_TRUE(shown.select("alpha.txt"));
    ASSERT_TRUE(replaceByRename(root + "k.tar.gz", {{"alpha.txt", "TWO"}, {"bravo.txt", "bee"}}));

    const QString out = root + "out";
    QDir().mkpath(out);
    AnsweringPanel panel(out);
    take(Road::extractChosen, shown);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(out + "/alpha.txt"); }, 60000)) << host.told.join(u'\n').toStdString();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(contentOf(out + "/alpha.txt"), "TWO");
    EXPECT_TRUE(host.told.isEmpty()) << host.told.join(u'\n').toStdString();
}

// A drag out of a compressed tar replaced after it was shown cannot carry the rows of the archive as it
// was: it does not begin, says why once, and the row is selected again in the archive as it is now.
TEST(ShownArchiveRoads, ADragOfAReplacedArchiveSaysWhyItDidNotBegin)
{
    TellingHost host;
    const QString root = scratch("drag-replaced") + u'/';
    ASSERT_TRUE(pack(root + "k.tar.gz", {{"alpha.txt", "ONE"}, {"bravo.txt", "bee"}}));
    ShownArchive shown(root, "k.tar.gz");
    ASSERT_TRUE(shown.opened);
    ASSERT_TRUE(shown.select("alpha.txt"));
    ASSERT_TRUE(replaceByRename(root + "k.tar.gz", {{"alpha.txt", "TWO"}, {"bravo.txt", "bee"}}));

    EXPECT_FALSE(take(Road::dragOut, shown));
    EXPECT_EQ(saidOnce(shown, host), QStringList{localizedString("msg.dragArchiveChanged").arg("k.tar.gz")});
    QStringList selected;
    for (const TreeItemPtr& item : shown.pane.selectedTreeItems())
        selected << item->getItemData()->m_strFilePath;
    EXPECT_EQ(selected, QStringList{"alpha.txt"});
}

// The preview's Share button after the archive was rewritten in place hands out the entry as the archive
// holds it now, not the copy read before.
TEST(ShownArchiveRoads, ShareHandsOutTheEntryAsTheArchiveHoldsItNow)
{
    const QString root = scratch("share") + u'/';
    ASSERT_TRUE(pack(root + "k.zip", {{"alpha.txt", "ONE"}, {"bravo.txt", "bee"}}));
    ShownArchive shown(root, "k.zip");
    ASSERT_TRUE(shown.opened);
    PreviewController preview;
    preview.resize(400, 500);
    preview.show();
    connectArchivePaneToPreview(&shown.pane, nullptr, &preview);
    shown.pane.m_hooks.isPreviewCollapsed = [] { return false; };
    shown.pane.m_hooks.previewFile = [&](const QString& p, OperateFileType type, const TreeItemPtr& item, bool ask) {
        shown.previewed << p;
        preview.previewFile(p, type, item, ask);
    };
    EXPECT_EQ(shown.preview("alpha.txt"), "ONE");
    ASSERT_TRUE(rewriteInPlace(root + "k.zip", {{"alpha.txt", "TWO"}, {"bravo.txt", "bee"}}));

    preview.clickShareButton();
    // The archive is listed again, and takes longer than the preview's settling: the preview lets go of
    // the row while no rows are there, and shows it again only once the share menu is closed.
    ASSERT_TRUE(shown.pane.isLoading());
    shown.pane.previewSelection();
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview.shareMenu()->isVisible(); }, 60000));
    ASSERT_TRUE(waitIdle());
    ASSERT_FALSE(preview.shareMenu()->actions().isEmpty());
    preview.shareMenu()->actions().first()->trigger();  // Copy
    preview.shareMenu()->hide();
    ASSERT_NE(QApplication::clipboard()->mimeData(), nullptr);
    const QList<QUrl> urls = QApplication::clipboard()->mimeData()->urls();
    ASSERT_EQ(urls.size(), 1);
    EXPECT_EQ(contentOf(urls.first().toLocalFile()), "TWO");

    // The menu is open when the archive changes: the item chosen hands out the entry as it is then.
    ASSERT_TRUE(waitIdle());
    preview.clickShareButton();
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview.shareMenu()->isVisible(); }, 60000));
    ASSERT_TRUE(rewriteInPlace(root + "k.zip", {{"alpha.txt", "SIX"}, {"bravo.txt", "bee"}}));
    QApplication::clipboard()->setText("nothing handed out");
    preview.shareMenu()->actions().first()->trigger();
    preview.shareMenu()->hide();
    const auto handedOut = [] {
        const QMimeData* data = QApplication::clipboard()->mimeData();
        return data && !data->urls().isEmpty() ? contentOf(data->urls().first().toLocalFile()) : QByteArray();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !handedOut().isEmpty() && !shown.pane.isLoading(); }, 60000));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(handedOut(), "SIX");
}

// A folder of the archive has no file to hand out: the preview's Share is not offered for it, nor is
// anything quick looked at; neither names the folder of the program's working folder that bears its
// path inside the archive.
TEST(ShownArchiveRoads, AFolderOfTheArchiveIsNeverHandedOutByItsPathInside)
{
    const QString root = scratch("folder-row") + u'/';
    ASSERT_EQ(shell("cd '" + root + "' && mkdir -p d work/d && echo x > d/x.txt && zip -qr f.zip d && rm -r d"), 0);
    const QString working = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(root + "work"));
    ShownArchive shown(root, "f.zip");
    ASSERT_TRUE(shown.opened);
    PreviewController preview;
    shown.connectPreview(preview);
    EXPECT_NE(shown.preview("d"), "<not shown>");
    EXPECT_FALSE(preview.shareButton()->isEnabled());
    QApplication::clipboard()->clear();
    preview.clickShareButton();
    QTest::qWait(100);
    EXPECT_FALSE(preview.shareMenu()->isVisible());
    shown.pane.quickLookSelection();
    EXPECT_TRUE(!shown.pane.quickLookWindow() || !shown.pane.quickLookWindow()->isVisible());
    QDir::setCurrent(working);
}

// The preview's table of an archive row in a folder stands for every part of a split zip: a part
// replaced by another of the same size makes a click on the row list it again.
TEST(ShownArchiveRoads, TheTableOfASplitZipRowIsListedAgainWhenAPartChanges)
{
    const QString root = scratch("split-row") + u'/';
    ASSERT_EQ(shell("mkdir -p '" + root + "G'"), 0);
    ASSERT_EQ(makeSplitZip(root, "G/", "sp", "one"), 0);
    ASSERT_EQ(makeSplitZip(root, "G/", "other", "two"), 0);
    ASSERT_EQ(QFileInfo(root + "G/sp.z01").size(), QFileInfo(root + "G/other.z01").size());
    ShownArchive folder(root, "G", OperateFileType::LocalDirectory);
    ASSERT_TRUE(folder.opened);
    PreviewController preview;
    folder.connectPreview(preview);
    const auto clickRow = [&] {
        folder.previewed.clear();
        const QModelIndex row = topRowNamed(folder.pane, "sp.zip");
        folder.pane.m_ctrlArchiveTable->selectionModel()->setCurrentIndex(
            row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        folder.pane.clickArchiveTable();
        const bool shownAgain = QTest::qWaitFor([&] { return !folder.previewed.isEmpty(); }, 2000);
        // The table is in once its listing ended.
        (void)QTest::qWaitFor([&] {
            ArchivePreviewTable* table = preview.viewerArea()->archiveTable();
            return !table || (!table->isListing() && table->status());
        }, 60000);
        waitIdle();
        return shownAgain;
    };
    ASSERT_TRUE(clickRow());
    EXPECT_FALSE(clickRow()) << "an archive unchanged is listed again at every click";
    ASSERT_EQ(shell("mv -f '" + root + "G/other.z01' '" + root + "G/sp.z01'"), 0);
    EXPECT_TRUE(clickRow()) << "the preview keeps the table of the split zip as it was";
}

// A press on a row that was not selected selects it, and the preview may find the archive changed and
// list it again before the pointer moves: the drag that then cannot begin says why once the rows are in.
// Rows dragged out before a change and dropped after it: an entry the archive no longer holds is told as
// the pane tells it, and nothing is handed over.
TEST(ShownArchiveRoads, ADragAcrossAChangeOfTheArchiveIsToldInTheGatesWords)
{
    TellingHost host;
    const QString root = scratch("drag-change") + u'/';
    ASSERT_TRUE(pack(root + "k.zip", {{"alpha.txt", "ONE"}, {"bravo.txt", "bee"}}));
    ShownArchive shown(root, "k.zip");
    ASSERT_TRUE(shown.opened);
    // The preview is out of sight: the archive is looked at again only where the test says.
    shown.pane.m_hooks.isPreviewCollapsed = [] { return true; };
    ASSERT_TRUE(shown.select("bravo.txt"));
    std::unique_ptr<ArchiveDragMimeData> dropped(globalDragDataForSelection(&shown.pane));
    ASSERT_TRUE(dropped);
    ASSERT_EQ(brambole::test::reference7z({"d", "-bd", root + "k.zip", "bravo.txt"}), 0);
    EXPECT_FALSE(dropped->prepare());
    EXPECT_EQ(saidOnce(shown, host), QStringList{localizedString("msg.entriesGoneFromArchive").arg("k.zip", "bravo.txt")});
    EXPECT_TRUE(dropped->extractedUrls().isEmpty());

    // The archive changed still: the preview of the row pressed finds it so, and the listing is under way
    // as the drag starts.
    host.told.clear();
    ASSERT_TRUE(shown.select("alpha.txt"));
    EXPECT_FALSE(shown.pane.shownArchiveGate({shown.entry("alpha.txt")->getItemData()}));
    ASSERT_TRUE(shown.pane.isListingChangedArchive());
    EXPECT_EQ(globalDragDataForSelection(&shown.pane), nullptr);
    EXPECT_EQ(saidOnce(shown, host), QStringList{localizedString("msg.dragArchiveChanged").arg("k.zip")});
}

// Only the first volume of a split zip bears the archive's name: a later one replaced by another of the
// same size is a change of the archive shown too.
TEST(ShownArchiveRoads, AReplacedPartOfASplitZipIsAChange)
{
    const QString root = scratch("split") + u'/';
    ASSERT_EQ(makeSplitZip(root, "", "sp", "one"), 0);
    ASSERT_EQ(makeSplitZip(root, "", "other", "two"), 0);
    ASSERT_TRUE(QFileInfo::exists(root + "sp.z01"));
    ASSERT_EQ(QFileInfo(root + "sp.z01").size(), QFileInfo(root + "other.z01").size());
    ShownArchive shown(root, "sp.zip");
    ASSERT_TRUE(shown.opened);
    ASSERT_TRUE(shown.entry("b.txt"));
    EXPECT_FALSE(shown.pane.shownArchiveChanged());
    ASSERT_EQ(shell("mv -f '" + root + "other.z01' '" + root + "sp.z01'"), 0);
}
