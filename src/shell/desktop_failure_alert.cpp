/*
 * Shows what the desktop failed to do as informative sheets over the top-level window. A reveal
 * failure from a job or an action sets a flag on the window and is shown only the first time. A
 * failure the user asked for joins the visible alert that gathers such failures, one line per
 * distinct sentence, or opens a new one.
 */
#include "shell/desktop_failure_alert.h"

#include "dialogs/alert_kinds.h"
#include "dialogs/alerts.h"
#include "model/strings.h"

#include <QMessageBox>

namespace {

// Marks the alert that gathers the desktop's failures.
constexpr char kDesktopFailures[] = "desktopFailures";
// Mark a window whose job results, or whose actions' results, could not be shown once already.
constexpr char kResultRevealFailureTold[] = "resultRevealFailureTold";
constexpr char kActionResultRevealFailureTold[] = "actionResultRevealFailureTold";

// The setting as its pane labels it, and where the panes are.
QString howToStopRevealing()
{
    // The placeholders of "msg.resultRevealSetting" take these labels in this order.
    return localizedString(QStringLiteral("msg.resultRevealSetting"))
        .arg(localizedString(QStringLiteral("msg.settingsShowInFileManager")),
             localizedString(QStringLiteral("msg.toolbarSettings")), localizedString(QStringLiteral("msg.package")),
             localizedString(QStringLiteral("msg.compress")), localizedString(QStringLiteral("msg.settingsExtract")));
}

}  // namespace

void tellDesktopFailureOverWindow(QWidget* window, const QString& sentence, platform::DesktopAct act)
{
    if (!window || sentence.isEmpty())
        return;
    // Flags and alerts hang on the top-level window, so any widget inside it shares them.
    QWidget* top = window->window();
    if (act != platform::DesktopAct::userAsked) {
        const bool bySettings = act == platform::DesktopAct::jobResult;
        const char* told = bySettings ? kResultRevealFailureTold : kActionResultRevealFailureTold;
        if (top->property(told).toBool())
            return;
        // The flag is set before the alert shows, so the kind is told once whatever the user does
        // with it.
        top->setProperty(told, true);
        QMessageBox* alert = popupPromptInfoSheetModal(
            top, QString(), bySettings ? sentence + u'\n' + howToStopRevealing() : sentence);
        setAlertKind(alert, AlertKind::warning);
        markAsTellingOnly(alert);
        return;
    }
    // Only direct children are searched; a hidden gathering alert is passed over and a new one is
    // made.
    for (QMessageBox* shown : top->findChildren<QMessageBox*>(Qt::FindDirectChildrenOnly)) {
        if (!shown->isVisible() || !shown->property(kDesktopFailures).toBool())
            continue;
        const QString told = shown->informativeText();
        // Whole lines are compared: a sentence already listed is not added twice, and the alert
        // shown still ends the search.
        if (!told.split(u'\n').contains(sentence))
            setPlainInformativeText(shown, told + u'\n' + sentence);
        return;
    }
    QMessageBox* alert = popupPromptInfoSheetModal(top, QString(), sentence);
    setAlertKind(alert, AlertKind::error);
    alert->setProperty(kDesktopFailures, true);
    markAsTellingOnly(alert);
}
