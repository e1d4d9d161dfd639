#include "shell/window_status_bar.h"

#include "model/file_info.h"
#include "model/strings.h"
#include "services/path_strings.h"
#include "services/size_text.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

QString selectionSummaryText(const QList<TreeItemPtr>& items)
{
    qint64 bytes = 0;
    bool anyFile = false;
    QString onlyName;
    for (const TreeItemPtr& item : items) {
        const FileInfoPtr info = item ? item->getItemData() : nullptr;
        if (!info)
            continue;
        onlyName = globalGetNameOfFilePath(info->m_strFilePath);
        if (!info->isDirectory()) {
            anyFile = true;
            bytes += info->m_dwSize;
        }
    }
    if (items.isEmpty())
        return {};
    const QString size = globalConvertSize(bytes);
    if (items.size() == 1)
        return anyFile ? localizedString(QStringLiteral("msg.statusOneSelectedSize")).arg(onlyName, size)
                       : localizedString(QStringLiteral("msg.statusOneSelected")).arg(onlyName);
    return anyFile ? localizedString(QStringLiteral("msg.statusManySelectedSize")).arg(items.size()).arg(size)
                   : localizedString(QStringLiteral("msg.statusManySelected")).arg(items.size());
}

QString noticeLineText(const QString& title, const QString& message)
{
    // The message's lines on one line: a line that ends no sentence ("“proj” in /home/ann") is set off
    // from the next with a dash, as a full stop after a path would read as part of it.
    QString line;
    for (const QString& part : message.split(u'\n', Qt::SkipEmptyParts)) {
        if (!line.isEmpty()) {
            const QChar last = line.back();
            line += last == u'.' || last == u'!' || last == u'?' || last == u':' ? QStringLiteral(" ")
                                                                                 : QStringLiteral(" \u2014 ");
        }
        line += part;
    }
    return title.isEmpty() ? line : title + QStringLiteral(": ") + line;
}

WindowStatusBar::WindowStatusBar(QWidget* parent)
    : QStatusBar(parent),
      m_notice(new QLabel(this)),
      m_showInFolder(new QPushButton(localizedString(QStringLiteral("msg.showInFolder")), this)),
      m_selection(new QLabel(this)),
      m_noticeTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("windowStatusBar"));
    setSizeGripEnabled(false);
    // The lines stand clear of the window's edges, like the panes above them.
    setContentsMargins(8, 0, 8, 2);
    // Names of files reach both lines.
    m_notice->setTextFormat(Qt::PlainText);
    m_selection->setTextFormat(Qt::PlainText);
    m_notice->setMinimumWidth(1);
    m_notice->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_showInFolder->setFlat(true);
    m_showInFolder->setCursor(Qt::PointingHandCursor);
    m_showInFolder->hide();
    addWidget(m_notice, 1);
    addWidget(m_showInFolder);
    addPermanentWidget(m_selection);
    m_noticeTimer->setSingleShot(true);
    m_noticeTimer->setInterval(kNoticeMs);
    connect(m_noticeTimer, &QTimer::timeout, this, &WindowStatusBar::clearNotice);
    connect(m_showInFolder, &QPushButton::clicked, this, [this] {
        if (!m_targets.isEmpty())
            emit showInFolderRequested(m_targets);
    });
    updateVisibility();
}

void WindowStatusBar::setShownByUser(bool shown)
{
    m_shownByUser = shown;
    updateVisibility();
}

void WindowStatusBar::showSelection(const QList<TreeItemPtr>& items)
{
    m_selection->setText(selectionSummaryText(items));
}

void WindowStatusBar::showNotice(const QString& title, const QString& message, const QString& showInFolderPath)
{
    showNotice(title, message, showInFolderPath.isEmpty() ? QStringList() : QStringList{showInFolderPath});
}

void WindowStatusBar::showNotice(const QString& title, const QString& message, const QStringList& showInFolderPaths)
{
    const QString line = noticeLineText(title, message);
    m_notice->setText(line);
    m_notice->setToolTip(line);
    m_targets = showInFolderPaths;
    m_targets.removeAll(QString());
    m_showInFolder->setVisible(!m_targets.isEmpty());
    m_noticeTimer->start();
    updateVisibility();
}

void WindowStatusBar::addToNotice(const QString& sentence, const QString& subject)
{
    const QString shown = m_notice->text();
    const bool sameResult = !subject.isEmpty() && !shown.isEmpty()
                            && std::any_of(m_targets.cbegin(), m_targets.cend(), [&](const QString& target) {
                                   return QDir::cleanPath(target) == QDir::cleanPath(subject);
                               });
    if (!sameResult) {
        // About something else than the notice shown (the reveal of chosen items after another
        // archive's notice): told alone, and "Show in Folder" of that other notice goes with it.
        showNotice(QString(), sentence, QStringList());
        return;
    }
    if (!shown.contains(sentence)) {
        const QString line = noticeLineText({}, shown + u'\n' + sentence);
        m_notice->setText(line);
        m_notice->setToolTip(line);
    }
    m_noticeTimer->start();
    updateVisibility();
}

void WindowStatusBar::clearNotice()
{
    m_noticeTimer->stop();
    m_notice->clear();
    m_notice->setToolTip({});
    m_targets.clear();
    m_showInFolder->hide();
    updateVisibility();
}

void WindowStatusBar::updateVisibility()
{
    const bool notice = !m_notice->text().isEmpty();
    m_selection->setVisible(m_shownByUser);
    setVisible(m_shownByUser || notice);
}
