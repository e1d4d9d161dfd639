#pragma once

#include "platform/progress_sheet.h"

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QTimer>

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

// The view of the progress sheet on the main window: a title line, a message line, a bar from 0 to 100
// and, when the job can be stopped, Cancel. It shows what its controller's producers stored, twice a
// second; Cancel only records the request and takes the sheet down, the job's poller does the stopping.
class ProgressSheetDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kRedrawIntervalMs = 500;

    ProgressSheetDialog(std::shared_ptr<GlobalProgressBarController> controller, QWidget* parent);

    const std::shared_ptr<GlobalProgressBarController>& controller() const { return m_controller; }

    // Copies the stored value, message and title onto the controls; the redraw timer calls it.
    void timerHandle();
    // The bar shows 100 (the stored value stays), unless the user cancelled.
    void updateIndicatorToMax();
    // Takes the sheet down, the bar at 100 first unless the user cancelled.
    void dismissViewController();
    void clickCancelButton();

    QLabel* titleLabel() const { return m_ctrlTitleLabel; }
    QLabel* messageLabel() const { return m_ctrlMessageLabel; }
    QProgressBar* progressBar() const { return m_ctrlProgressIndicator; }
    QPushButton* cancelButton() const { return m_ctrlCancelButton; }

public slots:
    void reject() override;  // Escape or the window's close button: Cancel when offered, else nothing

protected:
    // The controller learns whether the user sees the job (see GlobalProgressBarController::isOnScreen).
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    std::shared_ptr<GlobalProgressBarController> m_controller;
    QLabel* m_ctrlTitleLabel;
    QLabel* m_ctrlMessageLabel;
    QProgressBar* m_ctrlProgressIndicator;
    QPushButton* m_ctrlCancelButton;
    QTimer* m_sTimer;
};

// Shows each sheet as a window-modal dialog on the given window, once its job has run for a moment; while
// an alert or a question is up, once it has been answered.
class ProgressSheetDialogPresenter : public platform::ProgressSheetPresenter {
public:
    // How long a job runs before its sheet comes up. Most jobs (the preview of an entry, a listing) end
    // sooner: they put up no window at all, which would take the keys and clicks meant for the main window
    // while it is up (and, on a busy machine, before it is even on screen).
    static constexpr int kShowDelayMs = 500;

    explicit ProgressSheetDialogPresenter(QWidget* window);

    void present(const std::shared_ptr<GlobalProgressBarController>& sheet) override;
    void dismiss(const std::shared_ptr<GlobalProgressBarController>& sheet) override;

    // The dialog that shows the sheet with this token, if it is up.
    ProgressSheetDialog* dialogFor(ProgressToken token) const;

private:
    void showWaitingSheet();

    QPointer<QWidget> m_window;
    QHash<ProgressToken, QPointer<ProgressSheetDialog>> m_dialogs;
    // The sheet that waits for its delay, then for an answer, before it shows; the wait ends with the
    // presenter.
    std::weak_ptr<GlobalProgressBarController> m_waiting;
    QObject m_lifetime;
    QTimer m_showDelay;
};
