// The drop choice panel under a window manager, answered from the keyboard: the keys come from the X
// server (xdotool), so they go where a user's keys go. The panel opens while the pointer still holds the
// dragged row, over the outline that had the keyboard; the outline's own keys (Return opens the row, Space
// shows it in the quick preview) must not answer in its place. And where it opens on the screen.

#include "dragdrop/drag_out.h"
#include "dragdrop/drag_view_controller.h"
#include "preview/quick_look_window.h"
#include "shell/window_fixture.h"
#include "support/recording_opener.h"

#include <QApplication>
#include <QDrag>
#include <QProcess>
#include <QScreen>

namespace {

using window_test::WindowTest;

bool xdotool(const QStringList& arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

DragViewController* shownPanel(QWidget& window)
{
    for (DragViewController* panel : window.findChildren<DragViewController*>())
        if (panel->isVisible())
            return panel;
    return nullptr;
}

using DropPanelKeysTest = WindowTest;
using DropPanelPlacementTest = WindowTest;

}  // namespace

TEST_F(DropPanelKeysTest, ReturnEscapeSpaceAndTabAnswerThePanelAndNothingReachesThePane)
{
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("version")}), 0)
        << "xdotool is needed: scripts/install-deps test installs it";
    ASSERT_TRUE(showFolder());
    RecordingOpener opener;
    // The drag that OK starts is recorded instead of run: a real one would hold the pointer.
    QList<DragExecution> dragged;
    setDragExecutor([&](QDrag& drag, Qt::DropActions, Qt::DropAction) {
        if (auto* data = qobject_cast<ArchiveDragMimeData*>(drag.mimeData()))
            dragged << data->plan().iWay;
        return Qt::IgnoreAction;
    });
    using A = ArchiveFileDragWay;
    using N = NorArchiveFileDragWay;
    enum Ends { staysOpen, ok, cancelled };
    const struct {
        const char* keys;
        Ends ends;
        N stored;  // the setting for other files afterwards
    } cases[] = {
        {"Return", ok, N::askMe},
        {"KP_Enter", ok, N::askMe},
        {"Escape", cancelled, N::askMe},
        {"space", staysOpen, N::askMe},
        {"Tab space", staysOpen, N::compress},
        {"Tab Tab space", cancelled, N::askMe},
        {"Tab Tab Tab Return", ok, N::askMe},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        _G_.sDragDropConfig.sAppToOutside = {A::askMe, N::askMe, N::askMe};
        dragged.clear();
        // The row is pressed and dragged; the panel opens while the button is still down, then the button
        // goes up, as a user lets go of a drag that went nowhere yet.
        const QModelIndex index = row(QStringLiteral("a.txt"));
        ASSERT_TRUE(index.isValid());
        QWidget* rows = archive->m_ctrlArchiveTable->viewport();
        const QPoint start = rows->mapToGlobal(archive->m_ctrlArchiveTable->visualRect(index).center());
        ASSERT_TRUE(xdotool({"mousemove", QString::number(start.x()), QString::number(start.y()), "mousedown", "1"}));
        for (int step = 1; step <= 6; ++step) {
            QTest::qWait(60);
            ASSERT_TRUE(xdotool({"mousemove", QString::number(start.x() + step * 25), QString::number(start.y() + step * 10)}));
        }
        ASSERT_TRUE(waitUntil([&] { return shownPanel(window) != nullptr; }, brambole::test::kWindowWaitMs));
        ASSERT_TRUE(xdotool({"mouseup", "1"}));
        QPointer<DragViewController> panel = shownPanel(window);
        QTest::qWait(300);
        for (const QString& key : QString::fromLatin1(c.keys).split(u' '))
            ASSERT_TRUE(xdotool({"key", key}));
        // The end the keys lead to comes in its own time on a loaded machine; then a moment as long as a
        // user's for anything they must not do. What differs is told below.
        waitUntil(
            [&] {
                return (panel && panel->isVisible()) == (c.ends == staysOpen) && (c.ends != ok || !dragged.isEmpty())
                       && _G_.sDragDropConfig.sAppToOutside.iNorArchiveDragWay == c.stored;
            },
            brambole::test::kWindowWaitMs);
        QTest::qWait(600);
        EXPECT_EQ(panel && panel->isVisible(), c.ends == staysOpen);
        // OK starts the drag with the choice on the panel: compress, preset for other files.
        EXPECT_EQ(dragged, c.ends == ok ? QList<DragExecution>{DragExecution::compress} : QList<DragExecution>{});
        EXPECT_EQ(_G_.sDragDropConfig.sAppToOutside.iNorArchiveDragWay, c.stored);
        EXPECT_TRUE(opener.opened.isEmpty()) << opener.opened.join(u',').toStdString();
        EXPECT_TRUE(!archive->quickLookWindow() || !archive->quickLookWindow()->isVisible());
        if (panel)
            panel->close();
        QTest::qWait(200);
    }
    setDragExecutor({});
}

// Below the rows it asks about, their left edges aligned; where the screen has no room below them, above
// them; whole on the screen wherever the rows are (at the screen's right or bottom edge too), since a
// panel partly off the screen cannot be answered.
TEST_F(DropPanelPlacementTest, OpensBelowTheRowsAndWholeOnTheScreen)
{
    ASSERT_TRUE(showFolder());
    QWidget* anchor = archive->dropPanelAnchor();
    const QRect room = anchor->screen()->availableGeometry();
    const QSize row(300, 20);
    enum Side { below, above };
    const struct {
        const char* where;
        QPoint rowAt;  // the row's top-left corner on the screen
        Side side;
    } cases[] = {
        {"top left", room.topLeft() + QPoint(40, 40), below},
        {"bottom edge", QPoint(room.left() + 40, room.bottom() + 1 - row.height()), above},
        {"right edge", QPoint(room.right() - 10, room.top() + 40), below},
        {"bottom right corner", room.bottomRight() + QPoint(-10, 1 - row.height()), above},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        const QRect rows(anchor->mapFromGlobal(c.rowAt), row);
        QPointer<DragViewController> panel =
            popupDragViewController(DragType::OutsideToApp, archive, {archive->m_model->showItem()},
                                    {path(QStringLiteral("a.txt"))}, folder, rows);
        ASSERT_TRUE(panel);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel, brambole::test::kWindowWaitMs));
        const QRect shown = panel->frameGeometry();
        EXPECT_TRUE(room.contains(shown)) << shown.x() << ',' << shown.y() << ' ' << shown.width() << 'x'
                                          << shown.height();
        if (c.side == below)
            EXPECT_EQ(shown.top(), c.rowAt.y() + row.height() - 1);
        else
            EXPECT_EQ(shown.bottom() + 1, c.rowAt.y());
        if (c.rowAt.x() + shown.width() <= room.right() + 1) {
            EXPECT_EQ(shown.left(), c.rowAt.x());
        }
        panel->close();
        QCoreApplication::processEvents();
    }
}
