#include "dialogs/alerts.h"

#include "dialogs/alert_runner.h"
#include "dialogs/sheet_placement.h"
#include "model/strings.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>

namespace {

// Marks the alerts that open as sheets and return at once: those can stack up over a window.
constexpr char kSheetAlertProperty[] = "sheetAlert";
// Marks the alerts that only tell (markAsTellingOnly).
constexpr char kTellingOnlyProperty[] = "tellingOnly";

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

// The sheet alerts on screen over the window (application-modal ones without a window), oldest first.
QList<QDialog*> shownSheets(QWidget* window)
{
    QList<QDialog*> shown;
    const QList<QDialog*> dialogs = window ? window->findChildren<QDialog*>(Qt::FindDirectChildrenOnly) : QList<QDialog*>{};
    for (QDialog* dialog : dialogs)
        if (dialog->isVisible() && dialog->property(kSheetAlertProperty).toBool())
            shown << dialog;
    if (!window)
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible() && !dialog->parentWidget()
                                                                && dialog->property(kSheetAlertProperty).toBool())
                shown << dialog;
    return shown;
}

// The alert takes the keyboard, so that Return answers it, whatever had the focus before.
void bringForward(QDialog* alert)
{
    alert->raise();
    alert->activateWindow();
    for (QPushButton* button : alert->findChildren<QPushButton*>())
        if (button->isDefault()) {
            button->setFocus(Qt::ActiveWindowFocusReason);
            break;
        }
}

// Brings a new alert forward until it has the keyboard. A window manager that guards the focus
// (openbox) gives none to a window that no key or click of the user asked for (an alert for a request
// handed over from a second start), and lets the asking only once it has put the window on screen; the
// window behind would keep the keys. It stops at once when the alert has the keyboard, is closed, or
// is no longer the newest, and after a few seconds.
class ForwardUntilActive final : public QObject {
public:
    ForwardUntilActive(QDialog* alert, QWidget* window) : QObject(alert), m_alert(alert), m_window(window)
    {
        m_timer.setInterval(kIntervalMs);
        connect(&m_timer, &QTimer::timeout, this, &ForwardUntilActive::tryOnce);
        m_timer.start();
    }

private:
    static constexpr int kIntervalMs = 100;
    static constexpr int kTries = 50;

    void tryOnce()
    {
        const QList<QDialog*> shown = shownSheets(m_window);
        if (++m_tries > kTries || QApplication::activeWindow() == m_alert || !m_alert->isVisible() || shown.isEmpty()
            || shown.last() != m_alert) {
            m_timer.stop();
            deleteLater();
            return;
        }
        // Only the keyboard of one of our windows is handed on: none is taken from another program.
        if (QApplication::activeWindow())
            bringForward(m_alert);
    }

    QDialog* m_alert;
    QPointer<QWidget> m_window;
    QTimer m_timer;
    int m_tries = 0;
};

enum class Response { written, unused };

QMessageBox* openSheet(QWidget* sheetWindow, const QString& title, const QString& info, Response response)
{
    QWidget* window = sheetWindow ? sheetWindow->window() : nullptr;
    // One alert per cause: the same alert again comes to the front instead of stacking up.
    for (QDialog* shown : shownSheets(window))
        if (auto* box = qobject_cast<QMessageBox*>(shown); box && box->text() == title && box->informativeText() == info) {
            bringForward(box);
            return box;
        }
    auto* alert = new QMessageBox;
    fillAlert(alert, title, info);
    // Its one button answers nothing: work handed over meanwhile goes ahead beside it.
    markAsTellingOnly(alert);
    QAbstractButton* ok = alert->addButton(localizedString(QStringLiteral("msg.ok")), QMessageBox::AcceptRole);
    alert->setDefaultButton(static_cast<QPushButton*>(ok));
    if (response == Response::written)
        QObject::connect(alert, &QDialog::finished, alert, [alert, ok] {
            const int answer = alert->clickedButton() == ok ? AlertEx::kAlertFirstButtonReturn : 0;
            std::printf("%d\n", answer);
            std::fflush(stdout);
        });
    presentSheetAlert(alert, sheetWindow);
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

void presentSheetAlert(QDialog* alert, QWidget* sheetWindow)
{
    QWidget* window = sheetWindow ? sheetWindow->window() : nullptr;
    makeSheetOf(alert, sheetWindow);
    // Modal to the whole application, not to its window alone: alerts stack, and Qt (6.4, X11) hands the
    // activation of an alert that a newer window-modal one blocks to the window under both, where every
    // key is then dropped. An application-modal alert takes it over from any window it blocks.
    alert->setWindowModality(Qt::ApplicationModal);
    alert->setProperty(kSheetAlertProperty, true);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    // However it is closed, the alert shown before it (the newest left) takes the keyboard back.
    QObject::connect(alert, &QDialog::finished, alert, [window = QPointer<QWidget>(window)] {
        // Once it is hidden.
        QTimer::singleShot(0, qApp, [window] {
            if (const QList<QDialog*> left = shownSheets(window); !left.isEmpty())
                bringForward(left.last());
        });
    });
    alert->show();
    bringForward(alert);
    new ForwardUntilActive(alert, window);
}

void markAsTellingOnly(QDialog* alert)
{
    if (alert)
        alert->setProperty(kTellingOnlyProperty, true);
}

bool answerAwaited()
{
    QWidget* front = QApplication::activeModalWidget();
    if (!front)
        return false;
    if (!front->property(kTellingOnlyProperty).toBool())
        return true;
    // Under an alert that only tells, a window may still wait for its answer.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != front && window->isVisible() && window->isModal()
            && !window->property(kTellingOnlyProperty).toBool())
            return true;
    return false;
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
