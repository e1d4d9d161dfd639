/*
 * Builds the drag data for rows dragged out of the file-listing panes, choosing what leaves by row
 * kind. The shared writer drops rows without a path, keeps one row per folder tree and per path in
 * outline order, and wraps the result in an ArchiveDragMimeData. That object offers only
 * text/uri-list: local rows become their file URLs at once, while archive entries are extracted
 * only on the receiver's first request, into a fresh folder under the scratch path, by waiting in
 * a local event loop for the extraction callback.
 */
#include "browser/drag_out.h"

#include "browser/archive_view_controller.h"
#include "browser/drag_sets.h"
#include "operations/extract_chosen_items.h"
#include "services/standard_folders.h"

#include <QDir>
#include <QEventLoop>
#include <QSet>
#include <QTemporaryDir>

namespace {

bool isEntry(const FileInfoPtr& row)
{
    // Null rows count as local, not as entries.
    return row && (row->m_iType == OperateFileType::ArchiveSubFile || row->m_iType == OperateFileType::ArchiveSubDir);
}

}  // namespace

ArchiveDragMimeData::ArchiveDragMimeData(ArchiveViewController* pane, const QList<FileInfoPtr>& sRows,
                                         const QAbstractItemView* sOutline)
    : m_pane(pane), m_outline(sOutline), m_rows(sRows)
{
    // One entry among the rows is enough to treat the whole drag as coming from the archive.
    for (const FileInfoPtr& row : sRows)
        m_inArchive = m_inArchive || isEntry(row);
    // The archive path and temp tar are read now, so the drag keeps naming the archive shown when
    // it began.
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
    // Nothing to offer (no path, or a failed extraction) gives an invalid variant rather than an
    // empty list.
    if (urls.isEmpty())
        return {};
    if (type.id() == QMetaType::QByteArray || type.id() == QMetaType::QString) {
        // Text forms carry the URLs one per line, each ended by CRLF, as the uri-list format lays
        // out.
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
    // Set before any work, so a failed attempt is not retried: later requests get the same,
    // possibly empty, list.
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
    // The folder must outlive this call, because the receiver reads the extracted files after it
    // returns.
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
    // When the job never started, the callback will not run, so there is nothing to wait for.
    if (!started)
        return;
    // The receiver waits for the data; the engine works on its own thread meanwhile.
    if (!done)
        loop.exec();
    // Only the paths the job reported are offered, which may be fewer than the rows.
    for (const QString& path : made)
        m_extracted << QUrl::fromLocalFile(path);
}

ArchiveDragMimeData* globalOutlineViewWriteItems(ArchiveViewController* pane, const QAbstractItemView* sOutline,
                                                 const QList<FileInfoPtr>& sRows)
{
    QList<FileInfoPtr> rows;
    for (const FileInfoPtr& row : sRows)
        if (row && !row->m_strFilePath.isEmpty())
            rows << row;
    if (rows.isEmpty())
        return nullptr;
    // A folder and rows below it: the folder alone.
    QStringList kept;
    // Local rows are decided by the first row alone.
    globalAnalyseExtractFileItem(rows, kept);
    // Local rows by their paths too: the workspace can show one folder under two of its folders.
    if (!isEntry(rows.first()))
        kept = globalTopLevelDragPaths(kept);
    QSet<QString> left(kept.begin(), kept.end());
    QList<FileInfoPtr> chosen;
    // Local paths are compared cleaned, as globalTopLevelDragPaths returns them; remove succeeds
    // only the first time, so for rows "/a", "/a/b", "/a" only the first "/a" row is kept.
    for (const FileInfoPtr& row : rows)
        if (left.remove(isEntry(row) ? row->m_strFilePath : QDir::cleanPath(row->m_strFilePath)))
            chosen << row;
    return new ArchiveDragMimeData(pane, chosen, sOutline);
}

ArchiveDragMimeData* globalDragDataForSelection(ArchiveViewController* pane)
{
    // No pane gives no drag data.
    if (!pane)
        return nullptr;
    return globalOutlineViewWriteItems(pane, pane->m_ctrlArchiveTable, pane->selectedFileInfos());
}
