#include "dialogs/progress_sheet_dialog.h"

#include "dialogs/alerts.h"
#include "dialogs/dialog_focus.h"
#include "dialogs/sheet_placement.h"
#include "model/strings.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

ProgressSheetDialog::ProgressSheetDialog(std::shared_ptr<GlobalProgressBarController> controller, QWidget* parent)
    : QDialog(parent),
      m_controller(std::move(controller)),
      m_ctrlTitleLabel(new QLabel(this)),
      m_ctrlMessageLabel(new QLabel(this)),
      m_ctrlProgressIndicator(new QProgressBar(this)),
      m_ctrlCancelButton(new QPushButton(localizedString(QStringLiteral("msg.cancel")), this)),
      m_sTimer(new QTimer(this))
{
    // The operation's title stands in the sheet once, above the bar; the title bar names the application.
    setWindowTitle(applicationDisplayName());
    makeSheetOf(this, parent);
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumWidth(420);

    // Names of files reach these lines: never read them as markup.
    m_ctrlTitleLabel->setTextFormat(Qt::PlainText);
    m_ctrlMessageLabel->setTextFormat(Qt::PlainText);
    QFont bold = m_ctrlTitleLabel->font();
    bold.setBold(true);
    m_ctrlTitleLabel->setFont(bold);
    m_ctrlTitleLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    m_ctrlProgressIndicator->setRange(0, 100);
    m_ctrlProgressIndicator->setValue(0);
    m_ctrlProgressIndicator->setTextVisible(false);
    m_ctrlCancelButton->setVisible(m_controller->supportCancel());
    m_ctrlCancelButton->setAutoDefault(false);
    connect(m_ctrlCancelButton, &QPushButton::clicked, this, &ProgressSheetDialog::clickCancelButton);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ctrlCancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_ctrlTitleLabel);
    layout->addWidget(m_ctrlMessageLabel);
    layout->addWidget(m_ctrlProgressIndicator);
    layout->addLayout(buttons);

    // Quitting stays reachable while the sheet blocks its window: Ctrl+Q closes that window, which asks,
    // stops the job and waits before it quits.
    auto* quit = new QAction(this);
    quit->setShortcut(QKeySequence::Quit);
    connect(quit, &QAction::triggered, this, [this] {
        if (QWidget* owner = parentWidget())
            owner->window()->close();
    });
    addAction(quit);

    m_sTimer->setInterval(kRedrawIntervalMs);
    connect(m_sTimer, &QTimer::timeout, this, &ProgressSheetDialog::timerHandle);
    m_sTimer->start();
    timerHandle();
}

void ProgressSheetDialog::timerHandle()
{
    const GlobalProgressBarController::Snapshot s = m_controller->snapshot();
    // After a Cancel the bar stays where it stopped.
    if (!s.cancelled)
        m_ctrlProgressIndicator->setValue(int(s.value));
    m_ctrlMessageLabel->setText(s.message);
    m_ctrlTitleLabel->setText(s.title);
}

void ProgressSheetDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_controller->setOnScreen(true);
}

void ProgressSheetDialog::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    m_controller->setOnScreen(false);
}

void ProgressSheetDialog::updateIndicatorToMax()
{
    if (!m_controller->isUserCancel())
        m_ctrlProgressIndicator->setValue(100);
}

void ProgressSheetDialog::dismissViewController()
{
    updateIndicatorToMax();
    m_sTimer->stop();
    QDialog::accept();
}

void ProgressSheetDialog::reject()
{
    if (m_controller->supportCancel())
        clickCancelButton();
}

void ProgressSheetDialog::clickCancelButton()
{
    m_controller->cancel();
    dismissViewController();
}

ProgressSheetDialogPresenter::ProgressSheetDialogPresenter(QWidget* window) : m_window(window)
{
    m_showDelay.setSingleShot(true);
    m_showDelay.setInterval(kShowDelayMs);
    QObject::connect(&m_showDelay, &QTimer::timeout, &m_lifetime, [this] { showWaitingSheet(); });
}

void ProgressSheetDialogPresenter::present(const std::shared_ptr<GlobalProgressBarController>& sheet)
{
    // What the job stores meanwhile stays in its controller, which the dialog shows from its first draw.
    m_waiting = sheet;
    m_showDelay.start();
}

void ProgressSheetDialogPresenter::showWaitingSheet()
{
    // Not over an alert or a question that is up: the sheet would block it, and the keys with it. The
    // window waits for that answer anyway; the sheet comes once it is given, if its job still runs.
    const std::weak_ptr<GlobalProgressBarController> weak = m_waiting;
    if (weak.expired())
        return;
    // Nor over an open menu, which it would take away with the user's choice, nor over a name being
    // typed, whose keys it would take (Escape cancelling the job) and whose editor would end with the name
    // half typed: it looks again later.
    if (isMenuOpen() || isNameBeingTyped()) {
        m_showDelay.start();
        return;
    }
    afterAnsweringDialogs(&m_lifetime, [this, weak] {
        const std::shared_ptr<GlobalProgressBarController> waiting = weak.lock();
        if (!waiting || m_waiting.lock() != waiting)
            return;
        m_waiting.reset();
        auto* dialog = new ProgressSheetDialog(waiting, m_window);
        m_dialogs.insert(waiting->token(), dialog);
        dialog->open();
    });
}

void ProgressSheetDialogPresenter::dismiss(const std::shared_ptr<GlobalProgressBarController>& sheet)
{
    // A job that ends within the delay leaves no window behind: none was made.
    if (m_waiting.lock() == sheet) {
        m_waiting.reset();
        m_showDelay.stop();
    }
    QPointer<ProgressSheetDialog> dialog = m_dialogs.take(sheet->token());
    if (dialog)
        dialog->dismissViewController();
    // Forget dialogs that the user cancelled away.
    for (auto it = m_dialogs.begin(); it != m_dialogs.end();)
        it = it.value() ? std::next(it) : m_dialogs.erase(it);
}

ProgressSheetDialog* ProgressSheetDialogPresenter::dialogFor(ProgressToken token) const
{
    return m_dialogs.value(token);
}
