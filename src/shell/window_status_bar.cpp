/*
 * Builds the status bar's one-line selection summary and the bar that shows it.
 * selectionSummaryText walks the selected rows, skipping those without file data, and picks one of
 * four localized messages by whether one row or many are selected and whether any file, not a
 * folder, is among them. showSelection puts that text in the bar's one permanent plain-text label.
 */
#include "shell/window_status_bar.h"

#include "model/file_info.h"
#include "model/strings.h"
#include "services/path_strings.h"
#include "services/size_text.h"

#include <QLabel>

QString selectionSummaryText(const QList<TreeItemPtr>& items)
{
    qint64 bytes = 0;
    bool anyFile = false;
    QString onlyName;
    for (const TreeItemPtr& item : items) {
        const FileInfoPtr info = item ? item->getItemData() : nullptr;
        if (!info)
            continue;
        // The name is overwritten on every row with data, but it is only used when exactly one row
        // is selected.
        onlyName = globalGetNameOfFilePath(info->m_strFilePath);
        if (!info->isDirectory()) {
            anyFile = true;
            bytes += info->m_dwSize;
        }
    }
    // Rows without data still count: two folders and one 2 KB file give the many-rows message with
    // a count of 3 and the size of 2 KB.
    if (items.isEmpty())
        return {};
    const QString size = globalConvertSize(bytes);
    if (items.size() == 1)
        return anyFile ? localizedString(QStringLiteral("msg.statusOneSelectedSize")).arg(onlyName, size)
                       : localizedString(QStringLiteral("msg.statusOneSelected")).arg(onlyName);
    return anyFile ? localizedString(QStringLiteral("msg.statusManySelectedSize")).arg(items.size()).arg(size)
                   : localizedString(QStringLiteral("msg.statusManySelected")).arg(items.size());
}

WindowStatusBar::WindowStatusBar(QWidget* parent) : QStatusBar(parent), m_selection(new QLabel(this))
{
    setObjectName(QStringLiteral("windowStatusBar"));
    setSizeGripEnabled(false);
    // The line stands clear of the window's edges, like the panes above it.
    setContentsMargins(8, 0, 8, 2);
    // Names of files reach it.
    m_selection->setTextFormat(Qt::PlainText);
    addPermanentWidget(m_selection);
    // Starts hidden; setShownByUser makes it visible.
    hide();
}

void WindowStatusBar::showSelection(const QList<TreeItemPtr>& items)
{
    m_selection->setText(selectionSummaryText(items));
}
