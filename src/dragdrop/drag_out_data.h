#pragma once

// The data of a drag out of a pane, as the receiver reads it: a list of file URLs under the file-list type
// (PasteboardType::filenamesNewType).
// Depending on the way of the drag the URLs name the dragged files themselves (copy and move: the
// receiver copies or moves them), or files that the drag makes in a private folder of its own (entries
// of the shown archive extracted, dragged archives extracted, the dragged files compressed or packaged
// into one archive). Those are made when the receiver first asks for the data, or before the drag starts
// when the drag is large, since a receiver waits only a few seconds for the data.

#include "dragdrop/drag_sets.h"
#include "dragdrop/drop_pane.h"
#include "model/compress_format.h"
#include "model/file_info.h"

#include <QMimeData>
#include <QStringList>
#include <QUrl>

#include <memory>

#include <QAbstractItemView>
#include <QPointer>
#include <QWidget>

#include <functional>

class CompressResult;
class UncompressResult;

// What a pane hands a drag out: the rows and where they come from.
struct DragOutRequest {
    // The archive pane, for rows of the archive it shows (null from a pane without archives).
    DropPaneRef sArchivePane;
    // The outline the rows were dragged out of.
    QPointer<const QAbstractItemView> sOutline;
    // The view the drag leaves (set when it starts); the drop choice panel opens over it.
    QPointer<QWidget> sSourceView;
    // The dragged rows, a folder standing for the rows below it.
    QList<FileInfoPtr> sRows;
    // Takes away the rows of files that a receiver moved away (GUI thread); may be empty.
    std::function<void(const QStringList& sMovedPaths)> removeMovedRows;
};

// What a drag hands over and how it is made.
struct DragOutPlan {
    // copy, move: the sources themselves; extract, compress, package: files made for the drag.
    DragExecution iWay = DragExecution::copy;
    // Local paths, reduced to their top-level items.
    QStringList sSources;
    // Rows inside the shown archive (always extracted; iWay is then extract), a folder standing for the
    // rows below it, and where they come from.
    QList<FileInfoPtr> sEntries;
    QString strArchive;
    QString strTempTar;
    // What the drag holds, as far as known at drag start (bytes and items, folders counted through).
    qint64 dwTotalSize = 0;
    qint64 iItemCount = 0;

    bool makesFiles() const
    {
        return !sEntries.isEmpty() || iWay == DragExecution::extract || iWay == DragExecution::compress
               || iWay == DragExecution::package;
    }
};

// A drag that is large by these limits has its files made before it starts.
struct LargeDragLimits {
    qint64 dwBytes = 16 * 1024 * 1024;
    qint64 iItems = 500;
};
LargeDragLimits largeDragLimits();
void setLargeDragLimits(const LargeDragLimits& limits);  // tests
bool globalIsLargeDrag(const DragOutPlan& plan);

// The size and item count of local paths, counted through folders (links are not followed); the walk
// stops once both limits are passed, as only "large or not" is asked.
void globalMeasureDragSources(const QStringList& sSources, qint64& dwTotalSize, qint64& iItemCount);

// The archive name a drag out makes: after the first dragged path (without its extension when the
// general settings ask for it and it is a file), with the format's extension; "Archive" for the root.
QString globalDragOutArchiveName(const QStringList& sSources, CompressFormat iFormat);

// Extracts the dragged archives, each whole, into the drag's folder as one job; `done` gets the job's
// result on the GUI thread. False (and `done` never runs) when there is nothing to extract or the job
// could not start.
bool uncompressFilesForDragToOutside(const QStringList& sSrcFiles, const QString& strDragDstPath,
                                     std::function<void(std::shared_ptr<UncompressResult>)> done);

// Extracts dragged entries of the shown archive (from its unpacked inner tar when it has one) into the
// drag's folder; `done` gets the paths made there. False (and `done` never runs) when there is nothing
// to extract or the job could not start.
bool extractFileItemFromArchiveFile(const QList<FileInfoPtr>& sDragFiles, const QString& strStorePath,
                                    const QString& strArchive, const QString& strTempTar,
                                    std::function<void(const QStringList& sMadePaths)> done);

class ArchiveDragMimeData : public QMimeData {
    Q_OBJECT
public:
    ArchiveDragMimeData(DragOutRequest request, DragOutPlan plan);
    ~ArchiveDragMimeData() override;

    const DragOutRequest& request() const { return m_request; }
    // What takes away the rows of files a receiver moved away, for a pane that sets its own.
    void setRemoveMovedRows(std::function<void(const QStringList& sMovedPaths)> remove)
    {
        m_request.removeMovedRows = std::move(remove);
    }
    const DragOutPlan& plan() const { return m_plan; }
    // What the drag holds, when the pane knows better than the rows tell (folders of the shown archive).
    void setKnownSize(qint64 dwTotalSize, qint64 iItemCount);

    // What the receiver may do with the files: a copy, and a move for the way move (or ask, which may
    // become a move), so that the receiver never removes the rows' files unasked. A pane whose files
    // must stay where they are takes the move away.
    Qt::DropActions supportedActions() const { return m_actions; }
    void setSupportedActions(Qt::DropActions actions) { m_actions = actions; }
    // The outline the rows were dragged out of.
    const QAbstractItemView* sourceOutline() const { return m_request.sOutline; }

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

    // Makes the files now (the job shows its progress sheet with Cancel) and waits for them. False when
    // nothing was made: cancelled or failed; the drag's folder is then gone and the drag must not begin.
    // True at once for a plan that makes no files.
    bool prepare();

    // The files made so far (empty until the receiver asked, or after a failure).
    QList<QUrl> extractedUrls() const { return m_made->urls; }
    // The drag's private folder; empty before anything was made.
    QString folder() const { return m_made->folder; }

    // The drag ended with this action (IgnoreAction: nobody took it). A receiver that took the drop may
    // still ask for the data afterwards (the display system lets the drag end before it does): the files
    // are made then. What a taken drop made is handed on as a finished operation (the sources go to the
    // Trash when the settings ask for it) and its folder is kept for the receiver to copy from and tidied
    // later; when nobody took the drag, what was made goes at once and nothing more is made.
    void finish(Qt::DropAction action);

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    // What the drag makes for its receiver. It lives apart from the data: the toolkit deletes the data
    // with its drag (when the receiver stops waiting, say) at any turn of an event loop, the loop that
    // waits for the files and the password window's among them; whoever waits holds this meanwhile.
    struct MadeFiles {
        bool tried = false;
        bool making = false;   // a job is making them, waited for by makeFiles
        bool dataGone = false;  // the data was deleted: nobody can be handed these files any more
        QString folder;
        QList<QUrl> urls;
        std::shared_ptr<CompressResult> compressed;
        std::shared_ptr<UncompressResult> uncompressed;
        bool handedOver = false;
    };

    // Makes the files once, in the drag's private folder, waiting for the job. The data may be gone
    // when it returns (see MadeFiles): callers look at their own hold of m_made before touching it.
    void makeFiles() const;
    // Starts the job that puts the dragged rows into the folder: rows of the shown archive are extracted
    // there, else the way's files are made there (the dragged archives extracted, or the dragged files
    // compressed or packaged into one archive). done gets the paths made (none when the job failed or
    // was cancelled), once, on the GUI thread; the job's results go into `made`. False, and done never
    // runs, when no job started.
    bool dragTableItemsFromAppToOutside(const QString& strDropDesPath, const std::shared_ptr<MadeFiles>& made,
                                        std::function<void(const QStringList& sMadePaths)> done) const;
    // The drop was taken and the files are made: results on, folder released (once).
    void handOver() const;

    DragOutRequest m_request;
    DragOutPlan m_plan;
    Qt::DropActions m_actions = Qt::CopyAction;
    std::shared_ptr<MadeFiles> m_made = std::make_shared<MadeFiles>();
    enum class End { running, taken, refused };
    End m_end = End::running;
};

// Whether the data is a drag of this application whose files are made for the receiver (rather than
// the dragged files themselves). The application's own panes do not take such drags.
bool globalIsPromisedDragData(const QMimeData* data);
