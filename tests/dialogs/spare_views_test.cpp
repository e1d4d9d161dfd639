/*
 * Drives the progress view and the password prompt directly through their member widgets. The
 * progress view keeps the texts it is given before it is shown and writes them into its labels
 * when shown. After that, content updates are only stored, while updateTitle writes the title
 * label. The password prompt copies the requests it is given and, on OK with a typed password,
 * marks only the first copy.
 */
#include "dialogs/progress_view_controller.h"
#include "dialogs/uncompress_password_controller.h"
#include "model/strings.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

TEST(ProgressView, TextsReachTheLabelsWhenTheViewLoadsAndCancelStopsUpdates)
{
    ProgressViewController view;
    view.updateMessageTitle("a.zip");
    view.updateMessageContent("Compressing");
    view.dismissViewController();  // in no window: nothing happens
    EXPECT_FALSE(view.isVisible());
    // Showing loads the view: the texts stored so far fill the labels, the time label starts empty
    // and the bar runs from 0 to 100.
    view.show();
    EXPECT_EQ(view.m_ctrlTitleLabel->text(), "a.zip");
    EXPECT_EQ(view.m_ctrlMessageLabel->text(), "Compressing");
    EXPECT_EQ(view.m_ctrlTimeLabel->text(), "");
    EXPECT_EQ(view.m_ctrlProgressIndicator->maximum(), 100);

    // After loading, stored texts stay off screen; updateTitle reaches the title at once.
    view.updateMessageTitle("b.zip");
    view.updateMessageContent("Other");
    EXPECT_EQ(view.m_ctrlTitleLabel->text(), "a.zip");
    EXPECT_EQ(view.m_ctrlMessageLabel->text(), "Compressing");
    view.updateTitle("c.zip");
    EXPECT_EQ(view.m_ctrlTitleLabel->text(), "c.zip");
    // The stored title keeps the last updateMessageTitle value, apart from what the label shows.
    EXPECT_EQ(view.m_strMessageTitle, "b.zip");

    view.start();
    // The time text is passed through as given, not computed.
    view.updateIndicator(40, "00:12");
    EXPECT_EQ(view.m_ctrlProgressIndicator->value(), 40);
    EXPECT_EQ(view.m_ctrlTimeLabel->text(), "00:12");
    // Cancel records the request and hides the view. Indicator updates after it leave the bar and
    // the time as they were.
    view.m_ctrlCancelButton->click();
    EXPECT_TRUE(view.isUserCancel());
    EXPECT_FALSE(view.isVisible());
    view.updateIndicator(80, "00:20");
    EXPECT_EQ(view.m_ctrlProgressIndicator->value(), 40);
    EXPECT_EQ(view.m_ctrlTimeLabel->text(), "00:12");
}

TEST(UncompressPasswordView, WritesThePasswordIntoTheFirstRequestOnly)
{
    UncompressFileInfo a;
    a.strArchiveFilePath = "/a.zip";
    UncompressFileInfo b;
    b.strArchiveFilePath = "/b.zip";
    const QList<UncompressFileInfo> callers{a, b};

    {
        // OK without requests closes, even with an empty field, and shows no alert.
        UncompressPasswordController view;
        view.show();
        view.m_ctrlOKButton->click();
        EXPECT_FALSE(view.isVisible());
        EXPECT_TRUE(view.findChildren<QMessageBox*>().isEmpty());
    }
    {
        UncompressPasswordController view;
        view.setUncompressFileInfos(callers, UncompressOperate::extractFile);
        view.show();
        view.m_ctrlOKButton->click();  // empty: refused, stays
        EXPECT_TRUE(view.isVisible());
        QMessageBox* alert = view.findChild<QMessageBox*>();
        ASSERT_TRUE(alert);
        // The refusal is an alert made as a child of the view, holding the localized password
        // message.
        EXPECT_EQ(alert->informativeText(), localizedString("msg.passwordAlert"));
        alert->close();
        view.m_ctrlDecodePassword->setText("  ");  // blanks are a password
        view.m_ctrlOKButton->click();
        EXPECT_FALSE(view.isVisible());
        // Only the view's own copy of the first request gets the password; the second is left as
        // it was.
        EXPECT_TRUE(view.m_sUncompressFileInfos[0].bNeedPassword);
        EXPECT_EQ(view.m_sUncompressFileInfos[0].strPassword, "  ");
        EXPECT_FALSE(view.m_sUncompressFileInfos[1].bNeedPassword);
        EXPECT_FALSE(callers[0].bNeedPassword);  // the caller's list is its own
    }
    {
        UncompressPasswordController view;
        view.setUncompressFileInfos(callers, UncompressOperate::extractFile);
        view.show();
        view.m_ctrlDecodePassword->setText("pw");
        // Cancel drops the typed password: the first request is neither marked nor given it.
        view.m_ctrlCancelButton->click();
        EXPECT_FALSE(view.isVisible());
        EXPECT_FALSE(view.m_sUncompressFileInfos[0].bNeedPassword);
        EXPECT_TRUE(view.m_sUncompressFileInfos[0].strPassword.isEmpty());
    }
}

}  // namespace
