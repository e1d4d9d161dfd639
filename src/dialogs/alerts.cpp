#include "dialogs/alerts.h"

#include "dialogs/alert_runner.h"
#include "dialogs/sheet_placement.h"
#include "model/strings.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QWidget>

#include <algorithm>

namespace {

// The application's name stands in the title bar only; an alert without a title of its own shows its
// message once, alone, rather than under a headline that repeats the name.
void fillAlert(QMessageBox* alert, const QString& title, const QString& info, AlertKind kind)
{
    alert->setTextFormat(Qt::PlainText);
    setAlertKind(alert, kind);
    alert->setWindowTitle(applicationDisplayName());
    alert->setText(title);
    setPlainInformativeText(alert, info);
    // No empty headline above the message.
    if (title.isEmpty())
        if (auto* headline = alert->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
            headline->hide();
}

QMessageBox* openSheet(QWidget* sheetWindow, const QString& title, const QString& info, AlertKind kind)
{
    auto* alert = new QMessageBox;
    makeSheetOf(alert, sheetWindow);
    fillAlert(alert, title, info, kind);
    alert->addButton(localizedString(QStringLiteral("msg.ok")), QMessageBox::AcceptRole);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->open();
    return alert;
}

void runModalAlert(QWidget* displayArea, const QString& title, const QString& info, AlertKind kind)
{
    AlertEx alert(displayArea ? displayArea->window() : nullptr);
    fillAlert(&alert, title, info, kind);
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

QMessageBox* globalPopupAlertMessageInSheetModal(QWidget* sheetWindow, const QString& strInfo, AlertKind kind)
{
    return openSheet(sheetWindow, {}, strInfo, kind);
}

QMessageBox* globalPopupAlertMessageInSheetModal(QWidget* sheetWindow, const QString& strMessageText,
                                                 const QString& strInformativeText, AlertKind kind)
{
    return openSheet(sheetWindow, strMessageText, strInformativeText, kind);
}

QMessageBox* popupPromptInfoSheetModal(QWidget* sheetWindow, const QString& strTitle, const QString& strInfo,
                                       AlertKind kind)
{
    return openSheet(sheetWindow, strTitle, strInfo, kind);
}

void globalPopupAlertMessageInModel(QWidget* displayArea, const QString& strInfo, AlertKind kind)
{
    runModalAlert(displayArea, {}, strInfo, kind);
}

void globalPopupAlertMessageInModel(QWidget* displayArea, const QString& strTitle, const QString& strInfo,
                                    AlertKind kind)
{
    runModalAlert(displayArea, strTitle, strInfo, kind);
}
