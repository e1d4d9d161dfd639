#include "browser/prompt_view.h"
#include "dragdrop/file_drag_view.h"
#include "itemviews/path_control.h"
#include "services/pasteboard_types.h"
#include "browser_fixtures.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

using namespace browser_test;

namespace {

struct DropResult {
    bool enterAccepted = false;
    Qt::DropAction enterAction = Qt::IgnoreAction;
    bool dropAccepted = false;
    Qt::DropAction dropAction = Qt::IgnoreAction;
    QList<QStringList> handedOver;
};

// Drags the data onto the widget and drops it there, as the window system's drag would: enter, then drop.
DropResult dragAndDrop(QWidget& target, const QMimeData& data, Qt::DropActions actions)
{
    const QPoint at = target.rect().center();
    DropResult result;
    FileDragView* zone = qobject_cast<FileDragView*>(&target);
    std::unique_ptr<QSignalSpy> spy;
    if (zone)
        spy = std::make_unique<QSignalSpy>(zone, &FileDragView::filesDropped);
    QDragEnterEvent enter(at, actions, const_cast<QMimeData*>(&data), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &enter);
    result.enterAccepted = enter.isAccepted();
    result.enterAction = enter.dropAction();
    QDropEvent drop(QPointF(at), actions, const_cast<QMimeData*>(&data), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &drop);
    result.dropAccepted = drop.isAccepted();
    result.dropAction = drop.dropAction();
    if (spy)
        for (const QList<QVariant>& call : *spy)
            result.handedOver.append(call.at(0).toStringList());
    return result;
}

// The URLs (or plain text when there are none), as a Qt program's drag carries them.
DropResult dragAndDrop(QWidget& target, const QList<QUrl>* urls, Qt::DropActions actions)
{
    QMimeData data;
    if (urls)
        data.setUrls(*urls);
    else
        data.setText(QStringLiteral("just text"));
    return dragAndDrop(target, data, actions);
}

// The widget that a drag at the point would reach: the deepest widget there, or its nearest ancestor
// that takes drops.
QWidget* dropTargetAt(QWidget& window, const QPoint& at)
{
    QWidget* w = window.childAt(at);
    if (!w)
        w = &window;
    while (w && !w->acceptDrops() && !w->isWindow())
        w = w->parentWidget();
    return w && w->acceptDrops() ? w : nullptr;
}

}  // namespace

// Local files are taken from any source: offered a copy where the source allows one, else the source's
// own action. At the drop the source is never told a move, as the files stay where they are.
TEST(FileDragView, TakesLocalFilesAsACopyOrALinkNeverAsAMove)
{
    const QString root = scratch("dropzone") + u'/';
    writeFile(root + "b.txt");
    writeFile(root + "a.txt");
    QDir().mkpath(root + "folder");
    const QUrl b = QUrl::fromLocalFile(root + "b.txt");
    const QUrl a = QUrl::fromLocalFile(root + "a.txt");
    const QUrl folder = QUrl::fromLocalFile(root + "folder");
    const QUrl local = QUrl(QStringLiteral("file://localhost") + root + "a.txt");
    const QUrl web(QStringLiteral("https://example.org/a.txt"));
    const QUrl remote(QStringLiteral("file://server/share/a.txt"));
    const QUrl relative(QStringLiteral("file:a.txt"));
    const QList<QUrl> none;
    const QList<QUrl> files{b, a, folder};
    const QList<QUrl> viaLocalhost{local};
    const QList<QUrl> mixed{a, web};
    const QList<QUrl> webOnly{web};
    const QList<QUrl> remoteOnly{remote};
    const QList<QUrl> relativeOnly{relative};

    struct Case {
        const char* name;
        const QList<QUrl>* urls;
        Qt::DropActions actions;
        QStringList expected;  // empty: refused
        Qt::DropAction offered;
        Qt::DropAction told;
    };
    const Qt::DropActions copyMove = Qt::CopyAction | Qt::MoveAction;
    const QStringList all{root + "b.txt", root + "a.txt", root + "folder"};
    const Qt::DropAction noAction = Qt::IgnoreAction;
    const Case cases[] = {
        {"two files and a folder, in drag order", &files, copyMove, all, Qt::CopyAction, Qt::CopyAction},
        {"a copy-only source", &files, Qt::CopyAction, all, Qt::CopyAction, Qt::CopyAction},
        {"file URL naming this host", &viaLocalhost, copyMove, {root + "a.txt"}, Qt::CopyAction, Qt::CopyAction},
        // It would take the drop for a move and could delete the files the list names.
        {"a source that only moves", &files, Qt::MoveAction, {}, noAction, noAction},
        {"a source that only links", &files, Qt::LinkAction, all, Qt::LinkAction, Qt::LinkAction},
        {"a source that moves or links", &files, Qt::MoveAction | Qt::LinkAction, all, Qt::LinkAction, Qt::LinkAction},
        {"text without URLs", nullptr, copyMove, {}, noAction, noAction},
        {"an empty URL list", &none, copyMove, {}, noAction, noAction},
        {"a web address", &webOnly, copyMove, {}, noAction, noAction},
        {"a file and a web address", &mixed, copyMove, {}, noAction, noAction},
        {"a file on another host", &remoteOnly, copyMove, {}, noAction, noAction},
        {"a relative file URL", &relativeOnly, copyMove, {}, noAction, noAction},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileDragView zone;
        zone.resize(100, 100);
        const DropResult r = dragAndDrop(zone, c.urls, c.actions);
        const bool takes = !c.expected.isEmpty();
        EXPECT_EQ(r.enterAccepted, takes);
        EXPECT_EQ(r.dropAccepted, takes);
        if (takes) {
            EXPECT_EQ(r.enterAction, c.offered);
            EXPECT_EQ(r.dropAction, c.told);
            ASSERT_EQ(r.handedOver.size(), 1) << "handed over once";
            EXPECT_EQ(r.handedOver.first(), c.expected);
        } else {
            EXPECT_TRUE(r.handedOver.isEmpty());
        }
    }
}

// The zone reads the file URLs under the file-URL type, in the form file managers write them there; URLs
// under any other type are not read.
TEST(FileDragView, ReadsFileUrlsUnderTheFileUrlType)
{
    const QString root = scratch("dropzone-types") + u'/';
    writeFile(root + "a.txt");
    writeFile(root + "b c.txt");
    const QByteArray lines = "# dragged from a file manager\r\n"
                             + PasteboardType::urlListData({QUrl::fromLocalFile(root + "b c.txt"),
                                                            QUrl::fromLocalFile(root + "a.txt")});
    const struct {
        const char* name;
        QString type;
        QStringList expected;  // empty: refused
    } cases[] = {
        {"under the file-URL type", PasteboardType::safeFileURL(), {root + "b c.txt", root + "a.txt"}},
        {"under a file manager's own type only", QStringLiteral("application/x-kde4-urilist"), {}},
        {"as plain text only", QStringLiteral("text/plain"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FileDragView zone;
        zone.resize(100, 100);
        QMimeData data;
        data.setData(c.type, lines);
        EXPECT_EQ(FileDragView::droppedFilePaths(&data, PasteboardType::safeFileURL()), c.expected);
        const DropResult r = dragAndDrop(zone, data, Qt::CopyAction | Qt::MoveAction);
        EXPECT_EQ(r.dropAccepted, !c.expected.isEmpty());
        EXPECT_EQ(r.handedOver, c.expected.isEmpty() ? QList<QStringList>() : QList<QStringList>{c.expected});
    }
}

// The drop reads the list once, at the enter once, and not at all for a source that offers only a move:
// from another program every read is a transfer through the X server, made while the window waits.
TEST(FileDragView, ReadsTheListOncePerEvent)
{
    struct CountingData : QMimeData {
        mutable int reads = 0;
        QVariant retrieveData(const QString& type, QMetaType meta) const override
        {
            ++reads;
            return QMimeData::retrieveData(type, meta);
        }
    };
    const QString file = scratch("dropzone-reads") + QStringLiteral("/a.txt");
    writeFile(file);
    const struct {
        const char* name;
        Qt::DropActions actions;
        int reads;  // at the enter and the drop together
    } cases[] = {
        {"copy offered", Qt::CopyAction | Qt::MoveAction, 2},
        {"a move alone", Qt::MoveAction, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FileDragView zone;
        zone.resize(100, 100);
        CountingData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        const DropResult r = dragAndDrop(zone, data, c.actions);
        EXPECT_EQ(data.reads, c.reads);
        EXPECT_EQ(r.handedOver.size(), c.reads ? 1 : 0);
    }
}

TEST(FileDragView, FilesDroppedOnTheEmptyPaneBecomeTheListAndNotWhileContentIsShown)
{
    const QString root = scratch("panedrop") + u'/';
    writeFile(root + "Docs/note.txt");
    writeFile(root + "Docs/a/inner.txt");
    writeFile(root + "Docs/other.txt");
    FakeBackend backend;
    ArchiveViewController pane;
    pane.resize(800, 600);
    pane.show();
    QCoreApplication::processEvents();

    // A drag over the placeholder's add button, its text or the rest of the empty pane reaches the zone.
    const QPoint buttonCentre =
        pane.m_ctrlPromptView->m_ctrButton->mapTo(&pane, pane.m_ctrlPromptView->m_ctrButton->rect().center());
    for (const QPoint& at : {buttonCentre, QPoint(10, 10), QPoint(790, 590)})
        EXPECT_EQ(dropTargetAt(pane, at), pane.m_ctrlFileDragView) << at.x() << "," << at.y();
    EXPECT_EQ(pane.m_ctrlPromptView->mapTo(&pane, QPoint(0, 0)), QPoint((800 - 210) / 2, (600 - 220) / 2));

    // What the zone refuses leaves the pane empty.
    const QList<QUrl> web{QUrl(QStringLiteral("https://example.org/a.txt"))};
    EXPECT_FALSE(dragAndDrop(*pane.m_ctrlFileDragView, &web, Qt::CopyAction).dropAccepted);
    QCoreApplication::processEvents();
    EXPECT_FALSE(pane.m_ctrlPromptView->isHidden());

    const QList<QUrl> files{QUrl::fromLocalFile(root + "Docs/note.txt"), QUrl::fromLocalFile(root + "Docs/a")};
    EXPECT_TRUE(dragAndDrop(*pane.m_ctrlFileDragView, &files, Qt::CopyAction | Qt::MoveAction).dropAccepted);
    // The dropped files are read off the GUI thread.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane.m_model->rowCount() == 2 && !pane.isLoading(); }, 30000));
    EXPECT_TRUE(pane.m_ctrlPromptView->isHidden());
    EXPECT_EQ(pane.m_ctrlPathControl->stringValue(), "Untitled");
    EXPECT_EQ(pane.m_sViewContentInfo.iContentSources, ContentSources::userSelect);
    QStringList rows;
    for (int r = 0; r < pane.m_model->rowCount(); ++r)
        rows.append(pane.m_model->data(pane.m_model->index(r, 0)).toString());
    rows.sort();
    EXPECT_EQ(rows, QStringList({"a", "note.txt"}));

    // While the list is shown the outline covers the zone, and a drop that still gets to it is not taken
    // as new content.
    EXPECT_NE(dropTargetAt(pane, QPoint(400, 300)), pane.m_ctrlFileDragView);
    const QList<QUrl> other{QUrl::fromLocalFile(root + "Docs/other.txt")};
    dragAndDrop(*pane.m_ctrlFileDragView, &other, Qt::CopyAction);
    QTest::qWait(200);
    EXPECT_FALSE(pane.isLoading());
    EXPECT_EQ(pane.m_model->rowCount(), 2);
}
