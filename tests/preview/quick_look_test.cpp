// The browser's quick preview window with the pane's viewers in it.

#include "preview/quick_look_viewers.h"
#include "preview/quick_look_window.h"
#include "preview/viewer_area.h"
#include "preview_fixtures.h"

#include <QApplication>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace preview_test;

TEST(QuickLook, ShowsContentsCentredOverItsWindowAndClosesWithSpaceOrEscape)
{
    installQuickLookViewers();
    const QString path = writeBytes(scratchDir("quick-look") + QStringLiteral("/note.txt"), "quick look text");
    QMainWindow main;
    main.setGeometry(60, 40, 700, 540);  // inside the offscreen screen of 800 by 600
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    for (const auto key : {Qt::Key_Space, Qt::Key_Escape}) {
        SCOPED_TRACE(key);
        QuickLookWindow window(&main);
        auto* area = qobject_cast<ViewerArea*>(window.content()->widget());
        ASSERT_NE(area, nullptr);
        QSignalSpy ready(area, &ViewerArea::viewerReady);
        window.showPath(path);
        window.show();
        ASSERT_TRUE(ready.wait(20000));
        ASSERT_NE(area->textView(), nullptr);
        EXPECT_EQ(area->textView()->toPlainText(), QStringLiteral("quick look text"));
        EXPECT_EQ(window.nameText(), QStringLiteral("note.txt"));
        EXPECT_LE((window.frameGeometry().center() - main.frameGeometry().center()).manhattanLength(), 2);
        // The keys reach the window the user is in: on a real display it must be the active one first.
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window, key);
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(area->currentViewer(), PreviewViewer::none) << "hiding takes the viewer down";
    }
    setQuickLookContentFactory(nullptr);
}
