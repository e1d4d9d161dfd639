#include "settings_fixture.h"

#include "model/strings.h"
#include "platform/access_prompt.h"
#include "services/access_verification.h"
#include "settings/file_access_controller.h"
#include "settings/folder_show_name.h"

#include "support/test_env.h"

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace settings_test;

TEST(FolderShowName, UserFoldersByNameHomeContentsAsTildeOthersAsPaths)
{
    const UserFolders folders{"/home/ann", "/home/ann/Desktop", "/home/ann/Downloads", "/home/ann/Documents"};
    struct Case {
        const char* path;
        QString shown;
    };
    const Case cases[] = {
        {"/", localizedString("msg.macHardDisk")},
        {"/home/ann", localizedString("msg.homeFolder")},
        {"/home/ann/Desktop", localizedString("msg.desktopFolder")},
        {"/home/ann/Downloads", localizedString("msg.downloadFolder")},
        {"/home/ann/Documents", localizedString("msg.documentsFolder")},
        {"/home/ann/Music", "~/Music"},
        {"/home/ann/Music/Live", "~/Music/Live"},
        {"/home/anna", "/home/anna"},  // beside the home folder, not in it
        {"/home/ann/desktop", "~/desktop"},  // paths are compared exactly
        {"/media/usb", "/media/usb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(getShowName(c.path, folders), c.shown);
    }
    // A home folder of "/" does not turn every path into "~/...".
    EXPECT_EQ(getShowName("/srv/data", UserFolders{"/", "", "", ""}), QStringLiteral("/srv/data"));
}

// The pane over a home folder of its own: Desktop exists, Downloads and Documents do not yet.
class FileAccessPane : public SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        savedHome = qgetenv("HOME");
        home = QString::fromStdString(brambole::test::makeScratchDir("home"));
        qputenv("HOME", QFile::encodeName(home));
        QDir().mkpath(home + "/Desktop");
        QDir().mkpath(home + "/Music");
    }
    void TearDown() override
    {
        qputenv("HOME", savedHome);
        SettingsTest::TearDown();
    }
    QByteArray savedHome;
    QString home;
};

TEST_F(FileAccessPane, ButtonsAreEvaluatedOnFirstShowEvenWithNoGrants)
{
    FileAccessController pane;
    EXPECT_EQ(pane.m_ctrlAccessTable->count(), 0);
    EXPECT_FALSE(pane.m_ctrlHomeButton->isEnabled());
    EXPECT_FALSE(pane.m_ctrlDesktopButton->isEnabled());
    EXPECT_TRUE(pane.m_ctrlDownloadsButton->isEnabled());
    EXPECT_TRUE(pane.m_ctrlDocumentsButton->isEnabled());
    EXPECT_FALSE(pane.m_ctrlRemoveButton->isEnabled()) << "nothing selected, nothing to remove";
    EXPECT_TRUE(pane.m_ctrlCloseButton->isHidden()) << "the settings tab has no close button";
}

TEST_F(FileAccessPane, RowsComeFromTheStoreInItsOrder)
{
    grants.folders = {home + "/Music", "/", home};
    FileAccessController pane;
    EXPECT_EQ(pane.rowPaths(), grants.folders);
    EXPECT_EQ(pane.m_ctrlAccessTable->item(0)->text(), QStringLiteral("~/Music"));
    EXPECT_EQ(pane.m_ctrlAccessTable->item(1)->text(), localizedString("msg.macHardDisk"));
    EXPECT_EQ(pane.m_ctrlAccessTable->item(2)->text(), localizedString("msg.homeFolder"));
}

TEST_F(FileAccessPane, AddDuplicateAndRemove)
{
    FileAccessController pane;
    pane.show();

    // Add: a free choice, with no message and no limit.
    answers.push_back(home + "/Music");
    QTest::mouseClick(pane.m_ctrlAddButton, Qt::LeftButton);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].strOnlyAllowPath.isEmpty());
    EXPECT_TRUE(requests[0].strMessage.isEmpty());
    EXPECT_EQ(requests[0].strPrompt, localizedString("msg.grantPermission"));
    EXPECT_FALSE(requests[0].bCanCreateDirectories);
    EXPECT_EQ(grants.folders, QStringList{home + "/Music"});
    EXPECT_EQ(pane.rowPaths(), grants.folders);
    EXPECT_EQ(visibleAlert(&pane), nullptr);

    // The same folder again: nothing is stored or added; its row is pointed out.
    answers.push_back(home + "/Music");
    QTest::mouseClick(pane.m_ctrlAddButton, Qt::LeftButton);
    EXPECT_EQ(grants.storeCalls, 1);
    EXPECT_EQ(pane.rowPaths(), grants.folders);
    EXPECT_EQ(pane.m_ctrlAccessTable->currentRow(), 0);

    // A folder the store does not keep gets no row, and the user is told.
    grants.refused = {home + "/Desktop"};
    answers.push_back(home + "/Desktop");
    QTest::mouseClick(pane.m_ctrlAddButton, Qt::LeftButton);
    EXPECT_EQ(pane.rowPaths(), QStringList{home + "/Music"});
    QMessageBox* alert = visibleAlert(&pane);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->informativeText(), localizedString("msg.grantNotKept"));
    alert->close();

    // Remove: the selected row's grant goes, and with it the row.
    pane.m_ctrlAccessTable->clearSelection();
    QTest::mouseClick(pane.m_ctrlRemoveButton, Qt::LeftButton);
    EXPECT_EQ(grants.removeCalls, 0) << "nothing selected: nothing removed";
    pane.m_ctrlAccessTable->setCurrentRow(0);
    EXPECT_TRUE(pane.m_ctrlRemoveButton->isEnabled());
    QTest::mouseClick(pane.m_ctrlRemoveButton, Qt::LeftButton);
    EXPECT_TRUE(grants.folders.isEmpty());
    EXPECT_EQ(pane.m_ctrlAccessTable->count(), 0);
    EXPECT_FALSE(pane.m_ctrlRemoveButton->isEnabled());
}

TEST_F(FileAccessPane, AFolderButtonGrantsOnlyItsFolder)
{
    FileAccessController pane;
    pane.show();
    const QString documents = home + "/Documents";
    ASSERT_TRUE(pane.m_ctrlDocumentsButton->isEnabled());

    // The panel came back with another folder than the one asked for: nothing happens.
    answers.push_back(home + "/Music");
    QTest::mouseClick(pane.m_ctrlDocumentsButton, Qt::LeftButton);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].strOnlyAllowPath, documents);
    EXPECT_EQ(requests[0].strStartFolder, home) << "the folder is not made yet: its parent";
    EXPECT_EQ(requests[0].strMessage, "Documents" + localizedString("msg.userChoosefolderAccess"));
    EXPECT_TRUE(grants.folders.isEmpty());
    EXPECT_EQ(pane.m_ctrlAccessTable->count(), 0);

    // The folder itself: granted, listed by its name, and its button done with once usable.
    QDir().mkpath(documents);
    answers.push_back(documents + "/");
    QTest::mouseClick(pane.m_ctrlDocumentsButton, Qt::LeftButton);
    EXPECT_EQ(grants.folders, QStringList{documents});
    ASSERT_EQ(pane.m_ctrlAccessTable->count(), 1);
    EXPECT_EQ(pane.m_ctrlAccessTable->item(0)->text(), localizedString("msg.documentsFolder"));
    EXPECT_FALSE(pane.m_ctrlDocumentsButton->isEnabled());
    EXPECT_TRUE(pane.m_ctrlDownloadsButton->isEnabled());

    // A grant for a folder its permissions still refuse is kept, and the user learns why it does not help.
    answers.push_back(home + "/Downloads");
    QTest::mouseClick(pane.m_ctrlDownloadsButton, Qt::LeftButton);
    EXPECT_EQ(grants.folders.size(), 2);
    QMessageBox* alert = visibleAlert(&pane);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->informativeText(), localizedString("msg.dirNoWritePermission"));
    EXPECT_TRUE(pane.m_ctrlDownloadsButton->isEnabled());
}

// The note at the top of the pane says what the grants do, and no more: they are kept, and asked for where
// a folder cannot be read, but no folder is closed to the program for the want of one. Held against the
// access checks themselves: with no grant at all, a folder the account may write is taken for writing,
// and one it may read for reading, with no question asked.
TEST_F(FileAccessPane, TheNoteClaimsNoGateTheProgramDoesNotKeep)
{
    class NoQuestions final : public platform::AccessPrompter {
    public:
        NoQuestions() { platform::setAccessPrompter(this); }
        ~NoQuestions() override { platform::setAccessPrompter(nullptr); }
        Choice askHowToGrant(const QString&, const QString&, const QString&, const QString&, const QString&) override
        {
            ++asked;
            return Choice::Cancel;
        }
        void showFolderAccessSettings() override { ++asked; }
        std::optional<QString> chooseFolderToGrant(const QString&, const QString&, const QString&) override
        {
            ++asked;
            return std::nullopt;
        }
        void showAccessRefused(const QString&) override { ++asked; }
        int asked = 0;
    } prompter;
    ASSERT_TRUE(grants.folders.isEmpty());
    const QString music = home + "/Music";
    bool regranted = false;
    EXPECT_TRUE(globalVerifyGrantAccess(music, ReadWriteAccess::readAndWrite, regranted));
    EXPECT_TRUE(globalVerifyGrantAccessOptional(music, ReadWriteAccess::readOnly));
    EXPECT_EQ(prompter.asked, 0);

    FileAccessController pane;
    QString note;
    for (QLabel* label : pane.findChildren<QLabel*>())
        if (label->text() == localizedString("msg.settingsFolderAccessNote"))
            note = label->text();
    ASSERT_FALSE(note.isEmpty()) << "the pane shows its note";
    EXPECT_FALSE(note.contains(QStringLiteral("only into folders you have granted")));
    EXPECT_TRUE(note.contains(QStringLiteral("listed here or not")));
}

TEST_F(FileAccessPane, TheSheetFormHasACloseButtonThatClosesIt)
{
    QWidget main;
    main.show();
    QDialog* sheet = globalPopupFileAccessSheet(&main);
    ASSERT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    auto* pane = sheet->findChild<FileAccessController*>();
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(pane->m_ctrlCloseButton->isVisible());
    QPointer<QDialog> alive(sheet);
    QTest::mouseClick(pane->m_ctrlCloseButton, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}
