#pragma once

#include "dialogs/progress_figures.h"
#include "platform/progress_sheet.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QHash>
#include <QPointer>

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

// The progress sheet on the main window: a title line, a message line, a bar from 0 to 100, the figures
// (share, size done of the total, time left), the item being worked on and, when the job can be
// stopped, Cancel. It shows what producers stored, four times a second; Cancel only records the
// request and takes the sheet down, the job's poller does the stopping.
class ProgressSheetDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kRedrawIntervalMs = 250;

    ProgressSheetDialog(std::shared_ptr<platform::ProgressSheetState> sheet, QWidget* parent);

    const std::shared_ptr<platform::ProgressSheetState>& sheet() const { return m_sheet; }

    // Takes the sheet down; the bar shows 100 first unless the user cancelled.
    void dismissSheet();

    QLabel* titleLabel() const { return m_title; }
    QLabel* messageLabel() const { return m_message; }
    QProgressBar* progressBar() const { return m_bar; }
    QLabel* figuresLabel() const { return m_figures; }
    QLabel* itemLabel() const { return m_item; }
    QPushButton* cancelButton() const { return m_cancel; }

    // Copies the stored values onto the controls; the redraw timer calls it.
    void refresh();

public slots:
    void reject() override;  // Escape or the window's close button: Cancel when offered, else nothing

private:
    void clickCancelButton();

    std::shared_ptr<platform::ProgressSheetState> m_sheet;
    QLabel* m_title;
    QLabel* m_message;
    QProgressBar* m_bar;
    QLabel* m_figures;
    QLabel* m_item;
    QPushButton* m_cancel;
    QTimer* m_timer;
    QElapsedTimer m_clock;
    TimeLeftEstimate m_estimate;
};

// Shows each sheet as a window-modal dialog on the given window; while an alert or a question is up, once
// it has been answered.
class ProgressSheetDialogPresenter : public platform::ProgressSheetPresenter {
public:
    explicit ProgressSheetDialogPresenter(QWidget* window) : m_window(window) {}

    void present(const std::shared_ptr<platform::ProgressSheetState>& sheet) override;
    void dismiss(const std::shared_ptr<platform::ProgressSheetState>& sheet) override;

    // The dialog that shows the sheet with this token, if it is still up.
    ProgressSheetDialog* dialogFor(ProgressToken token) const;

private:
    QPointer<QWidget> m_window;
    QHash<ProgressToken, QPointer<ProgressSheetDialog>> m_dialogs;
    // The sheet that waits for an answer before it shows; the wait ends with the presenter.
    std::weak_ptr<platform::ProgressSheetState> m_waiting;
    QObject m_lifetime;
};
