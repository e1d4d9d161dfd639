// What the window hands another program of an archive's entry (Share ▸ Copy, Open with, Email…, the
// double click) is read by that program in its own time: it stays when the pane's copies go.

#include "dragdrop/drag_folders.h"
#include "itemviews/share_services.h"
#include "model/strings.h"
#include "support/recording_opener.h"
#include "shown_archive.h"

#include <QAction>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace browser_test;

namespace {

// A program the files are handed to: it takes them when `starts`, and reads them later.
ShareService program(QList<QUrl>& given, bool starts)
{
    return {"a program", {}, [&given, starts](const QList<QUrl>& urls) {
                given << urls;
                return starts;
            }};
}

}  // namespace

TEST(HandedOutCopies, StayWhileTheirReceiverMayReadThemWhenThePanesCopiesGo)
{
    const QString root = scratch("handed-out") + u'/';
    ASSERT_TRUE(pack(root + "k.zip", {{"alpha.txt", "ONE"}, {"bravo.txt", "bee"}}));
    ShownArchive shown(root, "k.zip");
    ASSERT_TRUE(shown.opened);
    PreviewController preview;
    shown.connectPreview(preview);
    RecordingOpener opener;
    drag_folders::setGraceSeconds(0);
    ASSERT_EQ(shown.preview("alpha.txt"), "ONE");
    const QString copy = shown.previewed.last();

    struct Road {
        const char* name;
        std::function<QString()> handOut;  // the path the receiver was given; empty: none
        bool onClipboard;
    };
    QList<QUrl> given;
    const Road roads[] = {
        {"Share, Copy",
         [&] {
             preview.clickShareButton();
             if (!QTest::qWaitFor([&] { return preview.shareMenu()->isVisible(); }, 20000))
                 return QString();
             for (QAction* action : preview.shareMenu()->actions())
                 if (action->text() == localizedString("msg.copy"))
                     action->trigger();
             preview.shareMenu()->hide();
             const QMimeData* data = QApplication::clipboard()->mimeData();
             return data && data->urls().size() == 1 ? data->urls().first().toLocalFile() : QString();
         },
         true},
        {"Open with, Email",
         [&] {
             given.clear();
             ArchiveViewController::shareFile(copy, program(given, true));
             return given.size() == 1 ? given.first().toLocalFile() : QString();
         },
         false},
        {"the double click",
         [&] {
             opener.opened.clear();
             shown.pane.doubleClickArchiveFileContent(shown.entry("alpha.txt")->getItemData());
             return opener.opened.size() == 1 ? opener.opened.first() : QString();
         },
         false},
    };
    QStringList handedOut;
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        const QString path = road.handOut();
        ASSERT_FALSE(path.isEmpty());
        EXPECT_NE(path, copy);
        EXPECT_TRUE(path.startsWith(drag_folders::root())) << path.toStdString();
        EXPECT_EQ(QFileInfo(path).fileName(), "alpha.txt");
        EXPECT_EQ(contentOf(path), "ONE");
        handedOut << path;
    }
    // A program that could not be started was handed nothing: nothing of it is held.
    given.clear();
    const QStringList heldFolders = QDir(drag_folders::root()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ArchiveViewController::shareFile(copy, program(given, false));
    EXPECT_EQ(QDir(drag_folders::root()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), heldFolders);

    // The archive changes: the pane's copies go, and the entry is read again as it is now. What the
    // receivers hold stays as they were given it, also past the drag folders' grace.
    ASSERT_TRUE(replaceByRename(root + "k.zip", {{"alpha.txt", "TWO"}, {"bravo.txt", "bee"}}));
    EXPECT_EQ(shown.preview("alpha.txt"), "TWO");
    drag_folders::sweep();
    for (const QString& path : handedOut)
        EXPECT_EQ(contentOf(path), "ONE") << path.toStdString();

    // The clipboard takes something else: its copy goes (after the grace); the programs' copies stay
    // until the run ends.
    QApplication::clipboard()->setText("something else");
    drag_folders::sweep();
    for (qsizetype i = 0; i < handedOut.size(); ++i)
        EXPECT_EQ(QFileInfo::exists(handedOut[i]), !roads[i].onClipboard) << roads[i].name;
    drag_folders::removeAll();
    for (const QString& path : handedOut)
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    drag_folders::setGraceSeconds(60);
}
