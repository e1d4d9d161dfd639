/*
 * Checks that each alert kind maps to one theme icon name and one standard QMessageBox icon. It
 * also checks that setAlertKind stores that name in the kAlertKindProperty property and shows the
 * theme's icon at the size the style gives message-box icons. A second test opens the three common
 * sheet alerts over a shown window and expects each one to carry the information kind.
 */
#include "dialogs/alert_kinds.h"
#include "dialogs/alerts.h"

#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QStyle>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// The picture the box shows beside its text.
QImage shownIcon(const QMessageBox& alert)
{
    // Both sides of every image comparison are converted to ARGB32, so two pixmaps with the same
    // pixels but different formats still compare equal.
    return alert.iconPixmap().toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST(AlertKindsTest, EachKindShowsTheThemesIconOfThatKind)
{
    struct Case {
        AlertKind kind;
        const char* iconName;
        QMessageBox::Icon standard;
    };
    const Case cases[] = {
        {AlertKind::error, "dialog-error", QMessageBox::Critical},
        {AlertKind::warning, "dialog-warning", QMessageBox::Warning},
        {AlertKind::question, "dialog-question", QMessageBox::Question},
        {AlertKind::information, "dialog-information", QMessageBox::Information},
    };
    QList<QImage> seen;
    for (const Case& c : cases) {
        EXPECT_EQ(alertIconName(c.kind), QLatin1String(c.iconName));
        EXPECT_EQ(alertStandardIcon(c.kind), c.standard);
        QMessageBox alert;
        setAlertKind(&alert, c.kind);
        const QIcon themed = QIcon::fromTheme(QLatin1String(c.iconName));
        // The theme icon is the expected picture. Without it the comparison below would run
        // against a null pixmap, so the case stops here.
        ASSERT_FALSE(themed.isNull()) << c.iconName << " missing from the icon theme of the test machine";
        EXPECT_EQ(alert.property(kAlertKindProperty).toString(), QLatin1String(c.iconName));
        const int size = alert.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &alert);
        EXPECT_EQ(shownIcon(alert),
                  themed.pixmap(QSize(size, size), alert.devicePixelRatio()).toImage().convertToFormat(QImage::Format_ARGB32))
            << c.iconName;
        // Each shown picture must also differ from the pictures of the kinds before it, so two
        // kinds that end up with one image fail here.
        for (const QImage& other : seen)
            EXPECT_NE(shownIcon(alert), other) << c.iconName << " looks like another kind";
        seen.append(shownIcon(alert));
    }
}

// The common alerts tell plain facts: every form has the information style, whatever it reports.
TEST(AlertKindsTest, CommonAlertsAreInformational)
{
    QWidget window;
    window.resize(500, 300);
    window.show();
    // Asserting on each QPointer catches a form that gave no box at all, and also a box that was
    // already deleted.
    const QPointer<QMessageBox> alerts[] = {
        globalPopupAlertMessageInSheetModal(&window, QStringLiteral("Saved.")),
        globalPopupAlertMessageInSheetModal(&window, QStringLiteral("a.zip"), QStringLiteral("Failed.")),
        popupPromptInfoSheetModal(&window, QStringLiteral("t"), QStringLiteral("i")),
    };
    for (const QPointer<QMessageBox>& alert : alerts) {
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->property(kAlertKindProperty).toString(), QStringLiteral("dialog-information"));
        alert->close();
    }
}

}  // namespace
