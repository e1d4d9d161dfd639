/*
 * Builds the alert that reports a failed job with its items: the kind's icon, an optional bold
 * headline, a wrapped message, and a selectable list of item lines sized to its contents, with one
 * OK button. The constructor lays everything out once. title() and message() return the stored
 * strings, while lines() reads its answer back from the list widget. showItemProblemsAlert creates
 * the dialog with no parent, marks it as telling only and hands it to presentSheetAlert with the
 * caller's window.
 */
#include "dialogs/item_problems_alert.h"

#include "dialogs/alerts.h"
#include "dialogs/sheet_placement.h"
#include "model/strings.h"
#include "services/file_icons.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Rows the list shows before it scrolls, and the width it takes at most before it scrolls sideways.
constexpr int kVisibleRows = 8;
constexpr int kWidestList = 560;

// Uses the theme's icon named for the kind, falling back to the style's standard message-box icon
// when the theme has none. It is sized by the style's message-box icon metric and scaled by the
// widget's device pixel ratio.
QPixmap kindPixmap(QWidget* widget, AlertKind kind)
{
    globalUseDesktopIconTheme();
    const int size = widget->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, widget);
    QIcon icon = QIcon::fromTheme(alertIconName(kind));
    if (icon.isNull()) {
        switch (kind) {
        case AlertKind::error: icon = widget->style()->standardIcon(QStyle::SP_MessageBoxCritical); break;
        case AlertKind::warning: icon = widget->style()->standardIcon(QStyle::SP_MessageBoxWarning); break;
        case AlertKind::question: icon = widget->style()->standardIcon(QStyle::SP_MessageBoxQuestion); break;
        case AlertKind::information: icon = widget->style()->standardIcon(QStyle::SP_MessageBoxInformation); break;
        }
    }
    return icon.pixmap(QSize(size, size), widget->devicePixelRatio());
}

}  // namespace

ItemProblemsAlert::ItemProblemsAlert(QWidget* window, const QString& title, const QString& message,
                                     const QStringList& lines, AlertKind kind)
    : QDialog(window), m_kind(kind), m_title(title), m_message(message)
{
    setWindowTitle(applicationDisplayName());
    setProperty(kAlertKindProperty, alertIconName(kind));

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("alertIcon"));
    icon->setPixmap(kindPixmap(this, kind));
    icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    auto* headline = new QLabel(title, this);
    headline->setObjectName(QStringLiteral("alertHeadline"));
    headline->setTextFormat(Qt::PlainText);
    QFont bold = headline->font();
    bold.setBold(true);
    headline->setFont(bold);
    // An empty title hides the headline, so no blank bold line takes room above the message.
    headline->setVisible(!title.isEmpty());

    auto* text = new QLabel(message, this);
    text->setObjectName(QStringLiteral("alertMessage"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("alertItems"));
    m_list->addItems(lines);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setTextElideMode(Qt::ElideMiddle);
    m_list->setUniformItemSizes(true);
    m_list->setVisible(!lines.isEmpty());
    // A row is at least one font line high, which keeps the height sensible when row 0 gives a
    // smaller hint.
    const int rowHeight = std::max(m_list->sizeHintForRow(0), m_list->fontMetrics().height());
    int widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, m_list->fontMetrics().horizontalAdvance(line));
    // The widest line plus 32 pixels of margin, kept between 320 and kWidestList. For example, a
    // 600-pixel line gives 560, and longer lines are elided in the middle.
    m_list->setMinimumWidth(std::clamp(widest + 32, 320, kWidestList));
    // A few items take just their rows; many scroll in a list of kVisibleRows rows that may grow. A line
    // wider than the list brings a scroll bar, which must not take the room of a row.
    const int rows = std::clamp(int(lines.size()), 1, kVisibleRows);
    // This uses the same test as the width clamp: with a 600-pixel line, 632 > 560, so a
    // horizontal scroll bar's height is added below the rows.
    const int scrollBar = widest + 32 > kWidestList ? m_list->horizontalScrollBar()->sizeHint().height() : 0;
    // For example, 3 lines of 20 pixels with a 1-pixel frame give 20*3 + 2 + 4 = 66.
    const int height = rowHeight * rows + 2 * m_list->frameWidth() + 4 + scrollBar;
    m_list->setMinimumHeight(height);
    // Up to kVisibleRows lines the height is fixed. With more, the eight-row height is only a
    // minimum, and the list, with stretch 1, can grow with the dialog.
    if (lines.size() <= kVisibleRows)
        m_list->setMaximumHeight(height);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(localizedString(QStringLiteral("msg.ok")), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* texts = new QVBoxLayout;
    texts->addWidget(headline);
    texts->addWidget(text);
    texts->addWidget(m_list, 1);
    auto* body = new QHBoxLayout;
    body->addWidget(icon, 0, Qt::AlignTop);
    body->addSpacing(8);
    body->addLayout(texts, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addWidget(buttons);
}

QString ItemProblemsAlert::title() const
{
    return m_title;
}

QString ItemProblemsAlert::message() const
{
    return m_message;
}

QStringList ItemProblemsAlert::lines() const
{
    QStringList lines;
    for (int i = 0; i < m_list->count(); ++i)
        lines << m_list->item(i)->text();
    return lines;
}

ItemProblemsAlert* showItemProblemsAlert(QWidget* window, const QString& title, const QString& message,
                                         const QStringList& lines, AlertKind kind)
{
    auto* alert = new ItemProblemsAlert(nullptr, title, message, lines, kind);
    // A report to read at leisure: work handed over meanwhile goes ahead beside it.
    markAsTellingOnly(alert);
    presentSheetAlert(alert, window);
    return alert;
}
