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

}  // namespace

void runAfterMomentJob(QObject* context, std::function<void()> act)
{
    ZipManager& manager = ZipManager::share();
    if (!manager.isWork() || sheetOnScreen()) {
        act();
        return;
    }
    QTimer::singleShot(kLookAgainMs, context,
                       [context, act = std::move(act)]() mutable { runAfterMomentJob(context, std::move(act)); });
}
