/*
 * Drives the folder-access question that WindowAccessPrompter puts up over a window when access to
 * a denied folder is checked. Each test arms a queued click or key press, then calls
 * globalVerifyGrantAccessOptional, which is expected to return false. It then looks at what
 * opened, which grant-panel requests were recorded and which alert followed. The fixture registers
 * a query that denies one scratch folder and registers the prompter, and it unregisters both
 * before the base teardown.
 */
#include "settings_fixture.h"

#include "dialogs/alert_runner.h"
#include "model/strings.h"
#include "platform/access_query.h"
#include "services/access_verification.h"
#include "settings/file_access_controller.h"
#include "settings/window_access_prompter.h"

#include "support/test_env.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace settings_test;

namespace {

// Presses the button of the alert that is up once it shows.
void pressAlertButton(const QString& title)
{
    // A zero-delay timer runs once the event loop spins, which happens inside the blocking call
    // the test makes next. So this must be called before that call, and if no visible alert has
    // the button at that moment, the test fails instead of waiting.
    QTimer::singleShot(0, [title] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* alert = qobject_cast<AlertEx*>(w);
            if (!alert || !alert->isVisible())
                continue;
            // The first button whose text matches is clicked and the scan ends; click() returns
            // void, so the return only leaves the lambda.
            for (QAbstractButton* b : alert->buttons())
                if (b->text() == title)
                    return b->click();
        }
        ADD_FAILURE() << "no alert with " << title.toStdString();
    });
}

}  // namespace

class WindowAccessPrompterTest : public SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        folder = QString::fromStdString(brambole::test::makeScratchDir("locked"));
        // Only this scratch folder is denied, so each check below is refused for it.
        query.denied = folder;
        platform::setAccessQuery(&query);
        main.show();
        platform::setAccessPrompter(&prompter);
    }
    void TearDown() override
    {
        // Both are unregistered before the base teardown and before the members are destroyed, so
        // no global keeps a pointer to a destroyed query or prompter.
        platform::setAccessPrompter(nullptr);
        platform::setAccessQuery(nullptr);
        SettingsTest::TearDown();
    }
    QString folder;
    DenyingQuery query;
    QWidget main;
    // Declared after main, so it is built with a live parent and destroyed before that parent.
    WindowAccessPrompter prompter{&main};
};

TEST_F(WindowAccessPrompterTest, TheSecondAnswerOpensTheFolderAccessSheet)
{
    pressAlertButton(localizedString("msg.fileAccess"));
    EXPECT_FALSE(globalVerifyGrantAccessOptional(folder, ReadWriteAccess::readOnly));
    FileAccessController* pane = nullptr;
    // The sheet is the visible dialog child of the window that holds a FileAccessController; if
    // several dialogs are visible, the last one scanned wins.
    for (QDialog* d : main.findChildren<QDialog*>())
        if (d->isVisible())
            pane = d->findChild<FileAccessController*>();
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->m_ctrlCloseButton->isVisible());
    EXPECT_TRUE(requests.empty()) << "no panel until the user asks for one";
}

TEST_F(WindowAccessPrompterTest, TheGrantPanelIsLimitedToTheFolderAndARefusalIsExplained)
{
    // The queued answer is what the grant panel returns: the denied folder itself, which the query
    // still refuses afterwards.
    answers.push_back(folder);
    pressAlertButton(localizedString("msg.grantAccess"));
    EXPECT_FALSE(globalVerifyGrantAccessOptional(folder, ReadWriteAccess::readOnly));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].strOnlyAllowPath, folder);
    EXPECT_EQ(requests[0].strStartFolder, folder);
    EXPECT_TRUE(requests[0].strMessage.endsWith(localizedString("msg.userChoosefolderAccess")));
    EXPECT_EQ(requests[0].strPrompt, localizedString("msg.grantPermission"));
    // The permissions still refuse: the user is told after the panel's turn.
    EXPECT_EQ(visibleAlert(&main), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return visibleAlert(&main) != nullptr; }));
    EXPECT_EQ(visibleAlert(&main)->informativeText(), localizedString("msg.dirNoWritePermission"));
}

TEST_F(WindowAccessPrompterTest, ADestinationThatCannotBeWrittenIsToldNamingTheFolder)
{
    // When write access is asked for, no question comes up: one alert with a single button names
    // the folder instead.
    EXPECT_FALSE(globalVerifyGrantAccessOptional(folder, ReadWriteAccess::readAndWrite));
    EXPECT_TRUE(requests.empty()) << "no grant panel: a grant cannot make the folder writable";
    ASSERT_TRUE(QTest::qWaitFor([&] { return visibleAlert(&main) != nullptr; }));
    QMessageBox* alert = visibleAlert(&main);
    EXPECT_EQ(alert->informativeText(), globalFolderNotWritableText(folder));
    EXPECT_TRUE(alert->informativeText().contains(QFileInfo(folder).fileName()));
    EXPECT_FALSE(alert->informativeText().contains("grant", Qt::CaseInsensitive));
    EXPECT_EQ(alert->buttons().size(), 1);
}

// The question offers Cancel, which Escape presses: nothing opens and the folder is not used.
TEST_F(WindowAccessPrompterTest, EscapeCancelsTheQuestion)
{
    QStringList offered;
    QTimer::singleShot(0, [&offered] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* alert = qobject_cast<AlertEx*>(w);
            if (!alert || !alert->isVisible())
                continue;
            for (QAbstractButton* b : alert->buttons())
                offered << b->text();
            QTest::keyClick(alert, Qt::Key_Escape);
        }
    });
    EXPECT_FALSE(globalVerifyGrantAccessOptional(folder, ReadWriteAccess::readOnly));
    // Button order is not checked, because both lists are sorted before they are compared.
    offered.sort();
    QStringList expected{localizedString("msg.grantAccess"), localizedString("msg.fileAccess"), localizedString("msg.cancel")};
    expected.sort();
    EXPECT_EQ(offered, expected);
    EXPECT_TRUE(requests.empty());
    for (QDialog* d : main.findChildren<QDialog*>())
        EXPECT_FALSE(d->isVisible()) << "nothing opens after Cancel";
}
