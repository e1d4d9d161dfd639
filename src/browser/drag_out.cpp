#include "browser/drag_out.h"

#include "browser/archive_view_controller.h"
#include "operations/extract_chosen_items.h"
#include "services/standard_folders.h"

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QMouseEvent>
#include <QEventLoop>
#include <QTemporaryDir>

namespace {

bool isEntry(const FileInfoPtr& row)
{
    return row && (row->m_iType == OperateFileType::ArchiveSubFile || row->m_iType == OperateFileType::ArchiveSubDir);
}

}  // namespace

ArchiveDragMimeData::ArchiveDragMimeData(ArchiveViewController* pane, const QList<FileInfoPtr>& sRows)
    : m_pane(pane), m_rows(sRows)
{
    for (const FileInfoPtr& row : sRows)
        m_inArchive = m_inArchive || isEntry(row);
    if (m_inArchive && pane) {
        m_archive = pane->getCurrentArchiveFilePath();
        m_tempTar = pane->m_sViewContentInfo.getTempTarPath();
    }
}

QStringList ArchiveDragMimeData::formats() const
{
    return {QStringLiteral("text/uri-list")};
}

bool ArchiveDragMimeData::hasFormat(const QString& mimeType) const
{
    return mimeType == QLatin1String("text/uri-list");
}

QVariant ArchiveDragMimeData::retrieveData(const QString& mimeType, QMetaType type) const
{
    if (mimeType != QLatin1String("text/uri-list"))
        return {};
    QList<QUrl> urls;
    if (m_inArchive) {
        extractEntries();
        urls = m_extracted;
    } else {
        for (const FileInfoPtr& row : m_rows)
            if (row && !row->m_strFilePath.isEmpty())
                urls << QUrl::fromLocalFile(row->m_strFilePath);
    }
    if (urls.isEmpty())
        return {};
    if (type.id() == QMetaType::QByteArray || type.id() == QMetaType::QString) {
        QByteArray list;
        for (const QUrl& url : urls)
            list += url.toEncoded() + "\r\n";
        return type.id() == QMetaType::QString ? QVariant(QString::fromUtf8(list)) : QVariant(list);
    }
    QVariantList list;
    for (const QUrl& url : urls)
        list << url;
    return list;
}

void ArchiveDragMimeData::extractEntries() const
{
    if (m_tried)
        return;
    m_tried = true;
    const QString scratch = globalGetTemporaryPath();
    if (scratch.isEmpty() || m_archive.isEmpty())
        return;
    // One private folder per drag (mode 0700), so drags never see each other's files.
    QTemporaryDir folder(scratch + QStringLiteral("drag-XXXXXX"));
    if (!folder.isValid())
        return;
    folder.setAutoRemove(false);
    QEventLoop loop;
    bool done = false;
    QStringList made;
    const bool started = uncompressChooseFileFromArchiveTable(m_rows, folder.path(), m_archive, m_tempTar,
                                                              [&](const QStringList& paths) {
                                                                  made = paths;
                                                                  done = true;
                                                                  loop.quit();
                                                              },
                                                              false);
    if (!started)
        return;
    // The receiver waits for the data; the engine works on its own thread meanwhile.
    if (!done)
        loop.exec();
    for (const QString& path : made)
        m_extracted << QUrl::fromLocalFile(path);
}

ArchiveDragMimeData* globalDragDataForSelection(ArchiveViewController* pane)
{
    if (!pane)
        return nullptr;
    const QList<FileInfoPtr> rows = pane->selectedFileInfos();
    if (rows.isEmpty())
        return nullptr;
    QList<FileInfoPtr> chosen;
    QStringList entries;
    // A folder and rows below it: the folder alone.
    globalAnalyseExtractFileItem(rows, entries);
    for (const FileInfoPtr& row : rows)
        if (row && entries.contains(row->m_strFilePath))
            chosen << row;
    return new ArchiveDragMimeData(pane, chosen);
}

ArchiveDragSource::ArchiveDragSource(ArchiveViewController* pane) : QObject(pane), m_pane(pane)
{
    m_pane->m_ctrlArchiveTable->viewport()->installEventFilter(this);
}

bool ArchiveDragSource::eventFilter(QObject* watched, QEvent* event)
{
    ZipOutlineView* view = m_pane->m_ctrlArchiveTable;
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = view->indexAt(mouse->position().toPoint());
        m_armed = mouse->button() == Qt::LeftButton && index.isValid()
                  && view->selectionModel()->isRowSelected(index.row(), index.parent());
        m_pressAt = mouse->position().toPoint();
    } else if (event->type() == QEvent::MouseButtonRelease) {
        m_armed = false;
    } else if (event->type() == QEvent::MouseMove && m_armed) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if ((mouse->position().toPoint() - m_pressAt).manhattanLength() < QApplication::startDragDistance())
            return false;
        m_armed = false;
        if (ArchiveDragMimeData* data = globalDragDataForSelection(m_pane)) {
            auto* drag = new QDrag(view);
            drag->setMimeData(data);
            drag->exec(Qt::CopyAction, Qt::CopyAction);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
