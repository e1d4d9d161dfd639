#pragma once

// Rows dragged out of the panes that list files (the archive pane and the workspace): one shared writer
// makes the drag data for both. Local files and folders leave as their file URLs (the receiver copies
// them). Entries of the shown archive leave as file URLs too, but the files are made only when
// the receiver asks for the data: the entries are then extracted into a private folder of this drag
// under the application's private scratch folder, and the URLs name what was extracted.

#include "model/file_info.h"

#include <QMimeData>
#include <QPointer>
#include <QUrl>

class ArchiveViewController;
class QAbstractItemView;

class ArchiveDragMimeData : public QMimeData {
    Q_OBJECT
public:
    // The rows to drag (a folder standing for everything below it), from the pane's archive or disk.
    ArchiveDragMimeData(ArchiveViewController* pane, const QList<FileInfoPtr>& sRows,
                        const QAbstractItemView* sOutline = nullptr);

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;
    // The entries extracted so far (empty until the receiver asked, or after a failure).
    QList<QUrl> extractedUrls() const { return m_extracted; }

    // What the receiver may do with the files: a copy unless the drag's way says more, so that the receiver
    // never removes the rows' files unasked. A drag whose files must stay where they are offers no move.
    Qt::DropActions supportedActions() const { return m_actions; }
    void setSupportedActions(Qt::DropActions actions) { m_actions = actions; }
    // The outline the rows were dragged out of.
    const QAbstractItemView* sourceOutline() const { return m_outline; }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    // Extracts the entries into this drag's private folder, once, waiting for the job.
    void extractEntries() const;

    QPointer<ArchiveViewController> m_pane;
    QPointer<const QAbstractItemView> m_outline;
    Qt::DropActions m_actions = Qt::CopyAction;
    QList<FileInfoPtr> m_rows;
    bool m_inArchive = false;
    QString m_archive;
    QString m_tempTar;
    mutable bool m_tried = false;
    mutable QList<QUrl> m_extracted;
};

// The shared writer: the drag data for rows of an outline, given in outline order. A folder stands for
// the rows below it and a path is carried once. pane is the archive pane when the rows may be entries of
// the archive it shows, null for rows of local files only (the workspace). Null when nothing can be
// dragged (no row, or only rows without a path).
ArchiveDragMimeData* globalOutlineViewWriteItems(ArchiveViewController* pane, const QAbstractItemView* sOutline,
                                                 const QList<FileInfoPtr>& sRows);

// The drag data for the archive pane's selected rows; null when nothing is selected.
ArchiveDragMimeData* globalDragDataForSelection(ArchiveViewController* pane);
