#include "shell/desktop_failure_alert.h"

#include "dialogs/alert_kinds.h"
#include "dialogs/alerts.h"

#include <QMessageBox>

namespace {

// Marks the alert that gathers the desktop's failures.
constexpr char kDesktopFailures[] = "desktopFailures";

}  // namespace

void tellDesktopFailureOverWindow(QWidget* window, const QString& sentence)
{
    if (!window || sentence.isEmpty())
        return;
    QWidget* top = window->window();
    for (QMessageBox* shown : top->findChildren<QMessageBox*>(Qt::FindDirectChildrenOnly)) {
        if (!shown->isVisible() || !shown->property(kDesktopFailures).toBool())
            continue;
        const QString told = shown->informativeText();
        if (!told.split(u'\n').contains(sentence))
            setPlainInformativeText(shown, told + u'\n' + sentence);
        return;
    }
    QMessageBox* alert = popupPromptInfoSheetModal(top, QString(), sentence);
    setAlertKind(alert, AlertKind::error);
    alert->setProperty(kDesktopFailures, true);
}
