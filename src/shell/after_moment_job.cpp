#include "shell/after_moment_job.h"

#include "dialogs/progress_sheet_dialog.h"
#include "operations/zip_manager.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

// How often a waiting action looks again: well below what a user notices, and few looks for a job of
// a moment (a sheet comes up after ProgressSheetDialogPresenter::kShowDelayMs).
constexpr int kLookAgainMs = 25;

bool sheetOnScreen()
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* sheet = qobject_cast<ProgressSheetDialog*>(top); sheet && sheet->isVisible())
            return true;
        for (ProgressSheetDialog* sheet : top->findChildren<ProgressSheetDialog*>())
            if (sheet->isVisible())
                return true;
    }
    return false;
}

void waitForMomentJob(QObject* context, std::function<void()> act)
{
    // Once waiting, the action waits on, also when the job outlasts the delay and its sheet comes up: it
    // was chosen with nothing on screen. A Cancel in that sheet ends the job, and the action then runs.
    if (!ZipManager::share().isWork()) {
        act();
        return;
    }
    QTimer::singleShot(kLookAgainMs, context,
                       [context, act = std::move(act)]() mutable { waitForMomentJob(context, std::move(act)); });
}

}  // namespace

void runAfterMomentJob(QObject* context, std::function<void()> act)
{
    if (!ZipManager::share().isWork() || sheetOnScreen()) {
        act();
        return;
    }
    waitForMomentJob(context, std::move(act));
}
