#include "dialogs/alerts.h"

#include "dialogs/alert_runner.h"
#include "dialogs/sheet_placement.h"
#include "model/strings.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <algorithm>
#include <cstdio>

namespace {

// The application's name stands in the title bar only; an alert without a title of its own shows its
// message once, alone, rather than under a headline that repeats the name.
void fillAlert(QMessageBox* alert, const QString& title, const QString& info)
{
    alert->setTextFormat(Qt::PlainText);
    setAlertKind(alert, AlertKind::information);
    alert->setWindowTitle(applicationDisplayName());
    alert->setText(title);
    setPlainInformativeText(alert, info);
    // No empty headline above the message.
    if (title.isEmpty())
        if (auto* headline = alert->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
            headline->hide();
}

enum class Response { written, unused };

QMessageBox* openSheet(QWidget* sheetWindow, const QString& title, const QString& info, Response response)
{
    auto* alert = new QMessageBox;
    makeSheetOf(alert, sheetWindow);
    fillAlert(alert, title, info);
    QAbstractButton* ok = alert->addButton(localizedString(QStringLiteral("msg.ok")), QMessageBox::AcceptRole);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    if (response == Response::written)
        QObject::connect(alert, &QDialog::finished, alert, [alert, ok] {
            const int answer = alert->clickedButton() == ok ? AlertEx::kAlertFirstButtonReturn : 0;
            std::printf("%d\n", answer);
            std::fflush(stdout);
        });
    alert->open();
    return alert;
}

void runModalAlert(QWidget* displayArea, const QString& title, const QString& info)
{
    AlertEx alert(displayArea ? displayArea->window() : nullptr);
    fillAlert(&alert, title, info);
    alert.addResponseButton(localizedString(QStringLiteral("msg.ok")));
    alert.runModal(displayArea);
}

}  // namespace

void setPlainInformativeText(QMessageBox* alert, const QString& text)
{
    alert->setInformativeText(text);
    // The box reads its informative line as markup when it looks like markup, and opens links in it;
    // the text format of the box reaches only its main line.
    if (auto* label = alert->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        label->setTextFormat(Qt::PlainText);
        label->setOpenExternalLinks(false);
        // The message reads as a line rather than a narrow column, also under a short headline (an
        // archive's name), which would otherwise set the box's width.
        label->setMinimumWidth(std::min(label->fontMetrics().horizontalAdvance(text) + 8, 380));
    }
    // The headline stands out from the message under it.
    if (auto* headline = alert->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        QFont bold = headline->font();
        bold.setBold(true);
        headline->setFont(bold);
    }
}

QString applicationDisplayName()
{
    const QString name = QApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Brambole") : name;
}

QMessageBox* globalPopupAlertMessageInSheetModal(QWidget* sheetWindow, const QString& strInfo)
{
    return openSheet(sheetWindow, {}, strInfo, Response::written);
}

QMessageBox* globalPopupAlertMessageInSheetModal(QWidget* sheetWindow, const QString& strMessageText,
                                                 const QString& strInformativeText)
{
    return openSheet(sheetWindow, strMessageText, strInformativeText, Response::written);
}

QMessageBox* popupPromptInfoSheetModal(QWidget* sheetWindow, const QString& strTitle, const QString& strInfo)
{
    return openSheet(sheetWindow, strTitle, strInfo, Response::unused);
}

void globalPopupAlertMessageInModel(QWidget* displayArea, const QString& strInfo)
{
    runModalAlert(displayArea, {}, strInfo);
}

void globalPopupAlertMessageInModel(QWidget* displayArea, const QString& strTitle, const QString& strInfo)
{
    runModalAlert(displayArea, strTitle, strInfo);
}
