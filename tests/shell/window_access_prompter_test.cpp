/*
 * Asks for read and write on /proc with writing refused everywhere: the grant panel offers /proc
 * alone and refuses /tmp, the timer's Open click confirms it, yet the verification fails and a
 * message about permissions comes up.
 */
#include "dialogs/open_panel_ex.h"
#include "platform/access_query.h"
#include "services/access_verification.h"
#include "shell/main_view.h"
#include "shell/window_access_prompter.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Refuses writing everywhere; the probe file still decides, and /proc takes none, not even from root.
class NoWrite : public platform::AccessQuery {
public:
    NoWrite() { platform::setAccessQuery(this); }
    ~NoWrite() override { platform::setAccessQuery(nullptr); }
    // Allows a right set only when it holds no MayWrite bit: read alone passes, read with write
    // fails.
    bool allows(const QString&, int rights) override { return (rights & MayWrite) == 0; }
};

}  // namespace

TEST(WindowAccessPrompter, GrantPanelTakesOnlyTheFolderAndTellsWhenItsPermissionsStillRefuse)
{
    MainViewController view;
    view.resize(800, 500);
    view.show();
    WindowAccessPrompter prompter(&view);
    platform::setAccessPrompter(&prompter);
    NoWrite denied;

    QStringList offered;
    bool otherRefused = false;
    // Zero delay, so it runs inside the modal loop that globalVerifyGrantAccess opens; with no
    // modal panel up it returns, leaving offered empty.
    QTimer::singleShot(0, [&] {
        auto* panel = qobject_cast<OpenPanelEx*>(QApplication::activeModalWidget());
        if (!panel)
            return;
        offered << panel->directory().absolutePath();
        otherRefused = !panel->isChoosable(QStringLiteral("/tmp"));
        panel->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open)->click();
    });
    bool confirmed = false;
    EXPECT_FALSE(globalVerifyGrantAccess(QStringLiteral("/proc"), ReadWriteAccess::readAndWrite, confirmed));
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(offered, QStringList{"/proc"});
    EXPECT_TRUE(otherRefused);

    QMessageBox* told = nullptr;
    // The message may be a top-level box or a child of the view, so both are searched.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                told = box;
        for (QMessageBox* box : view.findChildren<QMessageBox*>())
            if (box->isVisible())
                told = box;
        return told != nullptr;
    }, 5000));
    EXPECT_TRUE((told->text() + told->informativeText()).contains("permissions"));
    told->close();
    // Cleared before the local prompter goes out of scope.
    platform::setAccessPrompter(nullptr);
}
