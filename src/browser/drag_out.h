#pragma once

// Rows dragged out of the archive pane. Local files and folders leave as their file URLs (the receiver
// copies them). Entries of the shown archive leave as file URLs too, but the files are made only when
// the receiver asks for the data: the entries are then extracted into a private folder of this drag
// under the application's private scratch folder, and the URLs name what was extracted.

#include "model/file_info.h"

#include <QMimeData>
#include <QPoint>
#include <QPointer>
#include <QUrl>

class ArchiveViewController;

class ArchiveDragMimeData : public QMimeData {
    Q_OBJECT
public:
    // The rows to drag (a folder standing for everything below it), from the pane's archive or disk.
    ArchiveDragMimeData(ArchiveViewController* pane, const QList<FileInfoPtr>& sRows);

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;
    // The entries extracted so far (empty until the receiver asked, or after a failure).
    QList<QUrl> extractedUrls() const { return m_extracted; }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    // Extracts the entries into this drag's private folder, once, waiting for the job.
    void extractEntries() const;

    QPointer<ArchiveViewController> m_pane;
    QList<FileInfoPtr> m_rows;
    bool m_inArchive = false;
    QString m_archive;
    QString m_tempTar;
    mutable bool m_tried = false;
    mutable QList<QUrl> m_extracted;
};

// The drag data for the pane's selected rows; null when nothing is selected.
ArchiveDragMimeData* globalDragDataForSelection(ArchiveViewController* pane);

// Starts a drag of the selected rows when the left button moves far enough from a press on a selected
// row of the pane's outline. Only a copy is offered: the receiver never removes the rows' files.
class ArchiveDragSource : public QObject {
public:
    explicit ArchiveDragSource(ArchiveViewController* pane);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ArchiveViewController* m_pane;
    QPoint m_pressAt;
    bool m_armed = false;
};
