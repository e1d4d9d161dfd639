#include "dialogs/alert_runner.h"
#include "dialogs/alerts.h"
#include "dialogs/sheet_placement.h"
#include "over_view_cases.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

TEST(AlertsTest, SheetAlertShowsItsTextOnceUnderTheApplicationsNameWithOneButton)
{
    QWidget window;
    window.setGeometry(100, 80, 600, 400);
    window.show();
    QPointer<QMessageBox> alert =
        globalPopupAlertMessageInSheetModal(&window, QStringLiteral("No write permission for <i>x</i>"));
    ASSERT_TRUE(alert);
    EXPECT_TRUE(alert->isVisible());
    // A sheet: a child of the window, centred over it, no minimise or maximise; modal to the whole
    // application, since alerts stack over one another.
    EXPECT_EQ(alert->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(alert->parentWidget(), &window);
    EXPECT_FALSE(alert->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(alert->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_LE((alert->frameGeometry().center() - window.frameGeometry().center()).manhattanLength(), 2);
    window.move(300, 200);
    QCoreApplication::processEvents();
    EXPECT_LE((alert->frameGeometry().center() - window.frameGeometry().center()).manhattanLength(), 2)
        << "the sheet moves with its window";
    // The name stands in the title bar; the message once, with no headline repeating the name.
    EXPECT_EQ(alert->windowTitle(), QStringLiteral("Brambole"));
    EXPECT_EQ(alert->text(), QString());
    ASSERT_TRUE(alert->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")));
    EXPECT_TRUE(alert->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->isHidden());
    EXPECT_EQ(alert->informativeText(), QStringLiteral("No write permission for <i>x</i>"));
    EXPECT_EQ(alert->textFormat(), Qt::PlainText);
    ASSERT_EQ(alert->buttons().size(), 1);
    EXPECT_EQ(alert->buttons().first()->text(), QStringLiteral("OK"));
    alert->buttons().first()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alert);

    // Under a short headline (an archive's name) the message still reads as one line, and the
    // headline stands out.
    const QString message = QStringLiteral("The archive was tested and is all right.");
    QPointer<QMessageBox> titled = popupPromptInfoSheetModal(&window, QStringLiteral("a.7z"), message);
    EXPECT_EQ(titled->text(), QStringLiteral("a.7z"));
    QLabel* headline = titled->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_TRUE(headline);
    EXPECT_TRUE(headline->font().bold());
    QLabel* info = titled->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    ASSERT_TRUE(info);
    EXPECT_GE(info->width(), info->fontMetrics().horizontalAdvance(message));
    titled->close();

    // The same for a box that an action builds itself (the test report) with the shared helper.
    QMessageBox own(&window);
    own.setText(QStringLiteral("a.7z"));
    setPlainInformativeText(&own, message);
    own.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(own.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->font().bold());
    QLabel* ownInfo = own.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    ASSERT_TRUE(ownInfo);
    EXPECT_GE(ownInfo->width(), ownInfo->fontMetrics().horizontalAdvance(message));
}

// The label that shows the given text, if any.
QLabel* labelShowing(QWidget* alert, const QString& text)
{
    for (QLabel* label : alert->findChildren<QLabel*>())
        if (label->text() == text)
            return label;
    return nullptr;
}

// The sheet forms of the application's name and of a given title write the response of their button to
// standard output when dismissed; the test report's form writes nothing.
TEST(AlertsTest, SheetAlertsWriteTheirResponseWhenDismissed)
{
    QWidget window;
    window.resize(500, 300);
    window.show();
    const struct {
        const char* form;
        std::function<QMessageBox*()> open;
        std::string written;
    } rows[] = {
        {"the application's name", [&] { return globalPopupAlertMessageInSheetModal(&window, "Saved."); }, "1000\n"},
        {"a given title", [&] { return globalPopupAlertMessageInSheetModal(&window, "a.zip", "Failed."); }, "1000\n"},
        {"the test report", [&] { return popupPromptInfoSheetModal(&window, "a.zip", "All right."); }, ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.form);
        testing::internal::CaptureStdout();
        QMessageBox* alert = r.open();
        alert->buttons().first()->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), r.written);
    }
}

TEST(AlertsTest, InformativeTextWithMarkupOrLinksStaysPlain)
{
    // A file name can look like markup or a link; the alert shows it as it stands and opens nothing.
    const QString name = QStringLiteral("<a href=\"file:///etc\">x</a><b>y</b>.zip");
    QWidget window;
    window.resize(600, 400);
    window.show();
    QPointer<QMessageBox> sheets[] = {
        globalPopupAlertMessageInSheetModal(&window, name),
        globalPopupAlertMessageInSheetModal(&window, QStringLiteral("Title"), name),
        popupPromptInfoSheetModal(&window, QStringLiteral("Title"), name),
    };
    for (QMessageBox* alert : sheets) {
        QLabel* label = labelShowing(alert, name);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_FALSE(label->openExternalLinks());
        alert->close();
    }

    bool checked = false;
    QTimer::singleShot(0, &window, [&] {
        for (AlertEx* alert : window.findChildren<AlertEx*>()) {
            if (QLabel* label = labelShowing(alert, name)) {
                checked = true;
                EXPECT_EQ(label->textFormat(), Qt::PlainText);
                EXPECT_FALSE(label->openExternalLinks());
            }
            alert->buttons().first()->click();
        }
    });
    globalPopupAlertMessageInModel(&window, name);
    EXPECT_TRUE(checked);
}

TEST(AlertsTest, EachButtonAnswersInTheOrderItWasAdded)
{
    QWidget view;
    view.resize(500, 300);
    view.show();
    for (int pressed = 0; pressed < 3; ++pressed) {
        SCOPED_TRACE(pressed);
        AlertEx alert;
        alert.setText(QStringLiteral("Grant access?"));
        QList<QAbstractButton*> buttons;
        for (const char* title : {"Grant", "Settings", "Cancel"})
            buttons << alert.addResponseButton(QString::fromLatin1(title));
        QTimer::singleShot(0, &alert, [&] { buttons[pressed]->click(); });
        EXPECT_EQ(alert.runModal(&view), AlertEx::kAlertFirstButtonReturn + pressed);
    }
}

// A modal alert stands over the view it is run for as a sheet of that view would.
TEST(AlertsTest, RunModalStandsOverTheViewCentredAndTopAligned)
{
    expectStandsOverEachView([](QWidget* window, QWidget* view) {
        AlertEx alert(window);
        alert.setText(QStringLiteral("The folder cannot be read."));
        alert.addResponseButton(QStringLiteral("OK"));
        QRect placed;
        bool wasVisible = false;
        QTimer::singleShot(0, &alert, [&] {
            wasVisible = alert.isVisible();
            placed = alert.frameGeometry();
            alert.buttons().first()->click();
        });
        EXPECT_EQ(alert.runModal(view), AlertEx::kAlertFirstButtonReturn);
        EXPECT_TRUE(wasVisible);
        return placed;
    });
}

}  // namespace
