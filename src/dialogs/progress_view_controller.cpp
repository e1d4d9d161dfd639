/*
 * Lays out the progress view and fills it in initData, which viewDidLoad runs on the first show,
 * from the stored title and message. start switches the bar to its moving mode. updateIndicator
 * brings back the 0 to 100 range with a value and a time text. clickCancelButton sets
 * m_bUserCancel, which makes later updateIndicator calls do nothing, and closes the window.
 */
#include "dialogs/progress_view_controller.h"

#include "model/strings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

ProgressViewController::ProgressViewController(QWidget* parent)
    : LoadableView(parent),
      m_ctrlCancelButton(new QPushButton(localizedString(QStringLiteral("msg.cancel")), this)),
      m_ctrlTimeLabel(new QLabel(this)),
      m_ctrlTitleLabel(new QLabel(this)),
      m_ctrlMessageLabel(new QLabel(this)),
      m_ctrlProgressIndicator(new QProgressBar(this))
{
    // File names reach these lines.
    for (QLabel* label : {m_ctrlTimeLabel, m_ctrlTitleLabel, m_ctrlMessageLabel})
        label->setTextFormat(Qt::PlainText);
    QFont bold = m_ctrlTitleLabel->font();
    bold.setBold(true);
    m_ctrlTitleLabel->setFont(bold);
    m_ctrlProgressIndicator->setTextVisible(false);
    auto* buttons = new QHBoxLayout;
    // Stretch factor 1 gives the time label all the spare width, so Cancel stays at the right
    // edge.
    buttons->addWidget(m_ctrlTimeLabel, 1);
    buttons->addWidget(m_ctrlCancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_ctrlTitleLabel);
    layout->addWidget(m_ctrlMessageLabel);
    layout->addWidget(m_ctrlProgressIndicator);
    layout->addLayout(buttons);
    connect(m_ctrlCancelButton, &QPushButton::clicked, this, &ProgressViewController::clickCancelButton);
}

void ProgressViewController::initData()
{
    m_ctrlTitleLabel->setText(m_strMessageTitle);
    m_ctrlMessageLabel->setText(m_strMessageContent);
    m_ctrlProgressIndicator->setRange(0, 100);
    m_ctrlTimeLabel->show();
    m_ctrlTimeLabel->setText(QString());
}

void ProgressViewController::start()
{
    m_ctrlTimeLabel->show();
    // A bar without a known end moves by itself until the first value arrives.
    m_ctrlProgressIndicator->setRange(0, 0);
}

void ProgressViewController::updateIndicator(quint32 iValue, const QString& strTime)
{
    if (m_bUserCancel)
        return;
    // Needed after start, whose 0 to 0 range keeps the bar moving. QProgressBar ignores a value
    // outside the range and keeps its current one.
    m_ctrlProgressIndicator->setRange(0, 100);
    m_ctrlProgressIndicator->setValue(int(iValue));
    m_ctrlTimeLabel->setText(strTime);
}

void ProgressViewController::updateTitle(const QString& strTitle)
{
    m_ctrlTitleLabel->setText(strTitle);
}

void ProgressViewController::dismissViewController()
{
    if (isVisible())
        window()->close();
}

void ProgressViewController::clickCancelButton()
{
    // The flag is set first, so updates arriving after Cancel are dropped. Resetting the range
    // freezes a bar that is still moving from start.
    m_bUserCancel = true;
    // The bar stops where it stands.
    m_ctrlProgressIndicator->setRange(0, 100);
    dismissViewController();
}
