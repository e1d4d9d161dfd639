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

ProgressSheetDialog::ProgressSheetDialog(std::shared_ptr<platform::ProgressSheetState> sheet, QWidget* parent)
    : QDialog(parent),
      m_sheet(std::move(sheet)),
      m_title(new QLabel(this)),
      m_message(new QLabel(this)),
      m_bar(new QProgressBar(this)),
      m_figures(new QLabel(this)),
      m_item(new QLabel(this)),
      m_cancel(new QPushButton(localizedString(QStringLiteral("msg.cancel")), this)),
      m_timer(new QTimer(this))
{
    // The operation's title stands in the sheet once, above the bar; the title bar names the application.
    setWindowTitle(applicationDisplayName());
    makeSheetOf(this, parent);
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumWidth(420);

    // Names of files reach these lines: never read them as markup.
    m_title->setTextFormat(Qt::PlainText);
    m_message->setTextFormat(Qt::PlainText);
    m_figures->setTextFormat(Qt::PlainText);
    m_item->setTextFormat(Qt::PlainText);
    // A long name is cut in the middle by refresh; the sheet keeps its width.
    m_item->setMinimumWidth(1);
    m_item->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QFont small = m_figures->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    m_figures->setFont(small);
    m_item->setFont(small);
    m_figures->setForegroundRole(QPalette::PlaceholderText);
    m_item->setForegroundRole(QPalette::PlaceholderText);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_title->setTextInteractionFlags(Qt::NoTextInteraction);
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    m_cancel->setVisible(m_sheet->supportCancel());
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &ProgressSheetDialog::clickCancelButton);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addWidget(m_message);
    layout->addWidget(m_bar);
    layout->addWidget(m_figures);
    layout->addWidget(m_item);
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

    m_timer->setInterval(kRedrawIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &ProgressSheetDialog::refresh);
    m_timer->start();
    m_clock.start();
    refresh();
}

void ProgressSheetDialog::refresh()
{
    const platform::ProgressSheetState::Snapshot s = m_sheet->snapshot();
    m_message->setText(s.message);
    m_title->setText(s.title);
    if (s.cancelled)
        return;
    m_estimate.add(m_clock.elapsed(), s.counters.completed, s.counters.total);
    // The bar and the figures tell one share once the job has counted its work.
    m_bar->setValue(progressPercent(s.counters).value_or(int(s.value)));
    m_figures->setText(progressFiguresText(s.counters, m_estimate.secondsLeft()));
    m_item->setText(m_item->fontMetrics().elidedText(s.counters.item, Qt::ElideMiddle, m_item->width()));
    m_item->setToolTip(s.counters.item);
}

void ProgressSheetDialog::dismissSheet()
{
    m_timer->stop();
    if (!m_sheet->isCancelled())
        m_bar->setValue(100);
    QDialog::accept();
}

void ProgressSheetDialog::reject()
{
    if (m_sheet->supportCancel())
        clickCancelButton();
}

void ProgressSheetDialog::clickCancelButton()
{
    m_sheet->cancel();
    m_timer->stop();
    QDialog::reject();
}

void ProgressSheetDialogPresenter::present(const std::shared_ptr<platform::ProgressSheetState>& sheet)
{
    // Not over an alert or a question that is up: the sheet would block it, and the keys with it. The
    // window waits for that answer anyway; the sheet comes once it is given, if its job still runs.
    m_waiting = sheet;
    const std::weak_ptr<platform::ProgressSheetState> weak = sheet;
    afterAnsweringDialogs(&m_lifetime, [this, weak] {
        const std::shared_ptr<platform::ProgressSheetState> waiting = weak.lock();
        if (!waiting || m_waiting.lock() != waiting)
            return;
        m_waiting.reset();
        auto* dialog = new ProgressSheetDialog(waiting, m_window);
        m_dialogs.insert(waiting->token(), dialog);
        dialog->open();
    });
}

void ProgressSheetDialogPresenter::dismiss(const std::shared_ptr<platform::ProgressSheetState>& sheet)
{
    if (m_waiting.lock() == sheet)
        m_waiting.reset();
    QPointer<ProgressSheetDialog> dialog = m_dialogs.take(sheet->token());
    if (dialog)
        dialog->dismissSheet();
    // Forget dialogs that the user cancelled away.
    for (auto it = m_dialogs.begin(); it != m_dialogs.end();)
        it = it.value() ? std::next(it) : m_dialogs.erase(it);
}

ProgressSheetDialog* ProgressSheetDialogPresenter::dialogFor(ProgressToken token) const
{
    return m_dialogs.value(token);
}
