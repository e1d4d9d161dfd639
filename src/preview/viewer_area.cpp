/*
 * Turns a request into one viewer in a vertical layout. showFile hands the choice and the reading
 * to a worker through loadForViewer, and present builds the matching viewer from the Loaded result
 * on the main thread. A generation counter, bumped by clear, ties every asynchronous step to the
 * request that started it, so that steps from older requests do nothing: the worker's answer, the
 * drawing notice, the office text job and each text piece. Each remove function deletes only
 * viewers that are direct children and leaves nested ones to their container; takeDown runs them
 * all. Text arrives in pieces, one per event-loop turn, ending with textComplete.
 */
#include "preview/viewer_area.h"

#include "preview/viewer_loading.h"

#include "model/strings.h"
#include "preview/dynamic_image.h"
#include "preview/image_browser.h"
#include "preview/image_view.h"
#include "preview/media_viewer.h"
#include "preview/multi_frame_image.h"
#include "preview/office_text_job.h"
#include "preview/pdf_loading.h"
#include "preview/postscript_picture.h"
#include "preview/text_loading.h"
#include "services/dispatch.h"
#include "services/file_icons.h"
#include "services/office_text.h"
#include "services/path_strings.h"

#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QLocale>
#include <QMimeDatabase>
#include <QCoreApplication>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace {

// Fills the first placeholder of the localized message under key with what globalGetNameOfFilePath
// gives for the path.
QString named(const char* key, const QString& strPath)
{
    return localizedString(QLatin1String(key)).arg(globalGetNameOfFilePath(strPath));
}

}  // namespace

ViewerArea::ViewerArea(QWidget* parent) : QWidget(parent), m_layout(new QVBoxLayout(this))
{
    // No margins, and 2 pixels between a note label and the viewer below it.
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(2);
}

ViewerArea::~ViewerArea()
{
    // Tears down through the remove functions, so a PDF view lets go of its document before the
    // document is freed.
    takeDown();
}

void ViewerArea::showFile(const QString& strPath, OperateFileType iType, bool bAskPassword)
{
    // clear bumps the generation and sets the previous worker's cancel flag, so that worker's
    // answer and any notice it posts are dropped.
    clear();
    if (strPath.isEmpty())
        return;
    // Every posted step captures this value; a later showFile or clear changes m_generation and so
    // voids them.
    const quint64 generation = m_generation;
    m_loading = true;
    m_cancel = std::make_shared<std::atomic_bool>(false);
    // The worker and its posted steps may outlive the area: the guarded pointer turns null, and
    // every step checks it first.
    QPointer<ViewerArea> self(this);
    backgroundTask([self, generation, strPath, iType, bAskPassword, cancel = m_cancel] {
        // Called on the worker when a slow drawing begins. It shows the notice only while this
        // request is still current and still loading, never after its answer has arrived.
        const auto drawingStarts = [self, generation, strPath] {
            mainTaskAsync([self, generation, strPath] {
                if (self && self->m_generation == generation && self->m_loading)
                    self->showDrawing(strPath);
            });
        };
        // Runs on the worker; the shared flag lets clear reach a request that is already running.
        Loaded loaded = loadForViewer(strPath, iType, *cancel, drawingStarts);
        // mutable so that the result can be moved into present instead of copied.
        mainTaskAsync([self, generation, strPath, bAskPassword, loaded = std::move(loaded)]() mutable {
            if (!self || self->m_generation != generation)
                return;
            // Cleared first, so a drawing notice still queued from this request no longer shows.
            self->m_loading = false;
            // What stood in while the file was drawn.
            self->takeDown();
            self->present(strPath, std::move(loaded), bAskPassword);
        });
    });
}

void ViewerArea::clear()
{
    // Every pending step compares its captured generation with this one, so bumping it drops the
    // worker's answer, the office text and any remaining text pieces.
    ++m_generation;
    // The flag is shared with the running worker. Setting it before letting go of this copy means
    // the worker still sees it.
    if (m_cancel)
        m_cancel->store(true, std::memory_order_relaxed);
    m_cancel.reset();
    m_loading = false;
    takeDown();
}

void ViewerArea::showNotice(const QString& text)
{
    clear();
    // takeDown has set the viewer to none, so the message viewer is recorded afterwards. No path
    // is needed because no unlock button is offered.
    showMessage(QString(), text, false);
    m_viewer = PreviewViewer::message;
}

QPlainTextEdit* ViewerArea::textView() const { return m_text; }
QLabel* ViewerArea::cutNote() const { return m_cutNote; }
QLabel* ViewerArea::textNotice() const { return m_notice; }
ImageView* ViewerArea::imageView() const { return m_image; }
QPdfView* ViewerArea::pdfView() const { return m_pdfView; }
DisplayViewController* ViewerArea::imageBrowser() const { return m_browser; }
MediaViewer* ViewerArea::mediaViewer() const { return m_media; }
ArchivePreviewTable* ViewerArea::archiveTable() const { return m_archive; }
QLabel* ViewerArea::messageLabel() const { return m_message; }

// Viewers are deleted now, not later: a stopped player or a closed document must not outlive the row it
// showed. A viewer that stands inside another one's box goes with that box.
void ViewerArea::removeTextView()
{
    // Inside the office box the text view is not a direct child, and it goes with the box in
    // removePreviewView. Deleting a null guarded note does nothing.
    if (!m_text || m_text->parentWidget() != this)
        return;
    delete m_cutNote;
    delete m_notice;
    delete m_text;
    m_textComplete = true;
}

void ViewerArea::removeImageView()
{
    // While a PDF is shown, the browser holds the PDF view and its page strip, and removePDFView
    // deletes it. Here it goes only as a picture's frame browser.
    if (m_browser && !m_pdfView)
        delete m_browser;
    // An office thumbnail sits in the office box and goes with it.
    if (m_image && m_image->parentWidget() == this)
        delete m_image;
}

void ViewerArea::removePDFView()
{
    if (!m_pdfView)
        return;
    // The view lets go of the document before m_pdf.reset below can free it.
    m_pdfView->setDocument(nullptr);
    // With a page strip, the view is inside the browser and is deleted with it.
    if (m_browser)
        delete m_browser;
    else
        delete m_pdfView;
    m_pdf.reset();
}

void ViewerArea::removeAVPlayerView()
{
    // The viewer lets go of its player, which stops and is freed on the media thread.
    delete m_media;
}

void ViewerArea::removePreviewView()
{
    // The office box takes along the thumbnail and text view that removeImageView and
    // removeTextView left in place.
    delete m_preview;
    m_textComplete = true;
}

void ViewerArea::takeDown()
{
    // The text and image removals run before removePDFView and removePreviewView, which delete the
    // containers those two skip.
    removeTextView();
    removeImageView();
    removePDFView();
    removeAVPlayerView();
    removePreviewView();
    delete m_archive;
    delete m_messageBox;
    // The remove functions leave m_viewer alone; each branch of present sets it again.
    m_viewer = PreviewViewer::none;
}

void ViewerArea::place(QWidget* viewer)
{
    // Stretch 1 gives the viewer all the spare height, while note labels added without stretch
    // keep their own height.
    m_layout->addWidget(viewer, 1);
}

void ViewerArea::showText(QStringList chunks, bool cut, const QString& notice)
{
    // Notes go above the text view in the order they are added: the notice, then the cut note.
    if (!notice.isEmpty()) {
        m_notice = new QLabel(notice, this);
        m_notice->setTextFormat(Qt::PlainText);
        m_notice->setWordWrap(true);
        m_layout->addWidget(m_notice);
    }
    if (cut) {
        // Names the limit the loader cut at: 2 * 1024 * 1024 = 2097152 bytes, shown in decimal
        // units with no decimals, about 2 MB.
        m_cutNote = new QLabel(localizedString(QStringLiteral("msg.previewTextCut"))
                                   .arg(QLocale().formattedDataSize(kPreviewTextLimit, 0, QLocale::DataSizeSIFormat)),
                               this);
        m_cutNote->setTextFormat(Qt::PlainText);
        m_cutNote->setWordWrap(true);
        m_layout->addWidget(m_cutNote);
    }
    // Set false before feeding, so isTextComplete stays false until feedText has passed the last
    // piece.
    m_textComplete = false;
    m_text = new QPlainTextEdit(this);
    m_text->setReadOnly(true);
    m_text->setUndoRedoEnabled(false);
    place(m_text);
    // Shared, so each scheduled step takes the same list without copying the text.
    feedText(std::make_shared<QStringList>(std::move(chunks)), 0);
}

void ViewerArea::feedText(std::shared_ptr<QStringList> chunks, qsizetype next)
{
    // One piece per turn of the event loop, so that a long text never holds the window for long.
    if (!m_text || next >= chunks->size()) {
        // Also reached when the view was taken down midway, and on the first call for an empty
        // list. With three pieces, the fourth call lands here.
        m_textComplete = true;
        emit textComplete();
        return;
    }
    // A separate cursor appends at the end without moving the view's own cursor or selection.
    QTextCursor cursor(m_text->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(chunks->at(next));
    // After the first piece the view goes to the start, so the reader sees the top while later
    // pieces are appended.
    if (next == 0)
        m_text->moveCursor(QTextCursor::Start);
    const quint64 generation = m_generation;
    // The timer's context is this area, so the step is dropped if the area is destroyed; the
    // generation check drops it after clear or a newer request.
    QTimer::singleShot(0, this, [this, chunks = std::move(chunks), next, generation] {
        if (generation == m_generation)
            feedText(chunks, next + 1);
    });
}

void ViewerArea::displayText(Loaded& loaded)
{
    removeTextView();
    showText(std::move(loaded.textChunks), loaded.cut, loaded.notice);
    // viewerReady is emitted while pieces are still arriving; textComplete follows later.
    m_viewer = PreviewViewer::text;
}

void ViewerArea::displayDoc(Loaded& loaded)
{
    removeTextView();
    showText(std::move(loaded.textChunks), loaded.cut);
    // The same viewer as plain text, with no notice, recorded as doc.
    m_viewer = PreviewViewer::doc;
}

void ViewerArea::displayImage(const QImage& sImage)
{
    removeImageView();
    m_image = new ImageView(this);
    m_image->setImage(sImage);
    place(m_image);
}

void ViewerArea::displayImage(Loaded& loaded)
{
    // A picture with several frames gets the frame browser; a single picture gets the plain image
    // view.
    if (loaded.frames) {
        removeImageView();
        m_browser = new DisplayViewController(this);
        m_browser->showFrames(std::move(loaded.frames));
        place(m_browser);
    } else {
        displayImage(loaded.image);
    }
    m_viewer = PreviewViewer::image;
}

void ViewerArea::onlyDisplayIcon(const QString& strPath)
{
    if (strPath.isEmpty())
        return;
    const QIcon icon = globalGetFileIcon(strPath);
    if (icon.isNull())
        return;
    // An icon that has only small pictures is drawn up to the size, as a scalable one is.
    const qreal ratio = devicePixelRatioF();
    QImage image = icon.pixmap(QSize(96, 96), ratio).toImage();
    const QSize full = QSize(96, 96) * ratio;
    // With ratio 2 the target is 192 by 192 device pixels. An icon that has only 48 by 48 comes
    // back smaller on both sides, is scaled to 192 by 192 and is marked with ratio 2, so it shows
    // at 96 logical pixels.
    if (image.width() < full.width() && image.height() < full.height()) {
        image = image.scaled(full, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        image.setDevicePixelRatio(ratio);
    }
    displayImage(image);
    // Set here because displayImage does not set m_viewer.
    m_viewer = PreviewViewer::programIcon;
}

void ViewerArea::displayPathDefaultIcon(const QString& strPath)
{
    const QIcon icon = globalGetFileIcon(strPath);
    // Returns with nothing placed; m_viewer keeps what takeDown left, none, and viewerReady
    // reports that.
    if (icon.isNull())
        return;
    const QList<QSize> sizes = icon.availableSizes();
    // With no listed sizes, 128 by 128 is asked for. Otherwise the last listed size is clipped to
    // 128 on each side, so 256 by 256 becomes 128 by 128.
    const QSize size = sizes.isEmpty() ? QSize(128, 128) : sizes.last().boundedTo(QSize(128, 128));
    displayImage(icon.pixmap(size, devicePixelRatioF()).toImage());
    m_viewer = PreviewViewer::fileIcon;
}

void ViewerArea::displayPreview(const QString& strPath, Loaded& loaded)
{
    removePreviewView();
    // The worker may have turned fileIcon into thumbnail. An office document keeps its kind and
    // shows any thumbnail above its text.
    if (loaded.viewer == PreviewViewer::office) {
        showOffice(strPath, loaded.thumbnail);
        m_viewer = PreviewViewer::office;
    } else if (!loaded.thumbnail.isNull()) {
        displayImage(loaded.thumbnail);
        m_viewer = PreviewViewer::thumbnail;
    } else {
        displayPathDefaultIcon(strPath);
    }
}

void ViewerArea::displayPDF(Loaded& loaded)
{
    removePDFView();
    // The document was opened on the worker; the area holds it until removePDFView.
    m_pdf = std::move(loaded.pdf);
    m_pdfView = new QPdfView(this);
    m_pdfView->setPageMode(QPdfView::PageMode::MultiPage);
    m_pdfView->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    m_pdfView->setDocument(m_pdf.get());
    // When page pictures are present, the view goes inside the browser that shows them, and only
    // the browser is placed.
    if (loaded.frames)
        browsePages(std::move(loaded.frames));
    else
        place(m_pdfView);
    m_viewer = PreviewViewer::pdf;
}

void ViewerArea::displayAV(const QString& strPath)
{
    removeAVPlayerView();
    m_media = new MediaViewer(this);
    connect(m_media, &MediaViewer::mediaInfoReady, this, &ViewerArea::mediaInfoReady);
    m_media->setSource(strPath);
    place(m_media);
    m_viewer = PreviewViewer::audiovisual;
}

void ViewerArea::showMessage(const QString& strPath, const QString& text, bool offerUnlock)
{
    m_messageBox = new QWidget(this);
    auto* layout = new QVBoxLayout(m_messageBox);
    // Stretches of 1 above and 2 below put the text a third of the way down the free space rather
    // than at the centre.
    layout->addStretch(1);
    m_message = new QLabel(text, m_messageBox);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_message);
    if (offerUnlock) {
        auto* unlock = new QPushButton(localizedString(QStringLiteral("msg.previewUnlock")), m_messageBox);
        // Requests the same path again as a normal local file, with the password prompt allowed by
        // showFile's default.
        connect(unlock, &QPushButton::clicked, this, [this, strPath] { showFile(strPath, OperateFileType::LocalNormalFile); });
        layout->addWidget(unlock, 0, Qt::AlignHCenter);
    }
    layout->addStretch(2);
    place(m_messageBox);
}

void ViewerArea::showDrawing(const QString& strPath)
{
    // Placed without setting m_viewer. The takeDown in showFile's answer removes it.
    showMessage(strPath, named("msg.previewPostScriptDrawing", strPath), false);
}

void ViewerArea::showOffice(const QString& strPath, const QImage& thumbnail)
{
    // The thumbnail (when the desktop has one) above the document's text, which the engine reads.
    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!thumbnail.isNull()) {
        m_image = new ImageView(box);
        m_image->setImage(thumbnail);
        // Capped at 200 pixels high; a smaller thumbnail keeps its own height, and the rest goes
        // to the text.
        m_image->setFixedHeight(qMin(thumbnail.height(), 200));
        layout->addWidget(m_image);
    }
    m_text = new QPlainTextEdit(box);
    m_text->setReadOnly(true);
    m_text->setUndoRedoEnabled(false);
    // Shown while the job runs. The callback replaces it with a problem message, or clears it for
    // an empty text.
    m_text->setPlaceholderText(localizedString(QStringLiteral("msg.previewOfficeReading")));
    // A sheet's rows stay rows: its cells line up at the tab stops instead of wrapping.
    const QString extension = fileExtensionNoDot(strPath).toLower();
    // A spreadsheet is recognised by its office format or by the ods and ots extensions.
    if (officeFormatOfPath(strPath) == OfficeFormat::spreadsheet || extension == QLatin1String("ods")
        || extension == QLatin1String("ots"))
        m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(m_text, 1);
    m_preview = box;
    place(m_preview);
    // Stays false until the job's text has been fed.
    m_textComplete = false;
    const quint64 generation = m_generation;
    QPointer<ViewerArea> self(this);
    startOfficeTextJob(strPath, [self, generation, strPath](OfficeTextOutcome outcome) {
        // The job may answer after the area, the request or the text view is gone, so each is
        // checked.
        if (!self || self->m_generation != generation || !self->m_text)
            return;
        const char* problem = nullptr;
        switch (outcome.iStatus) {
        case OfficeTextStatus::ok:
            break;
        case OfficeTextStatus::unreadable:
            problem = "msg.previewOfficeUnreadable";
            break;
        case OfficeTextStatus::tooLarge:
            problem = "msg.previewOfficeTooLarge";
            break;
        case OfficeTextStatus::busy:
            problem = "msg.previewOfficeBusy";
            break;
        }
        if (problem)
            self->m_text->setPlaceholderText(named(problem, strPath));
        else if (outcome.strText.isEmpty())
            self->m_text->setPlaceholderText(QString());
        // Fed even with no text: an empty list reaches the end of feedText at once, so
        // textComplete is still emitted.
        self->feedText(std::make_shared<QStringList>(previewTextChunks(outcome.strText)), 0);
    });
}

void ViewerArea::browsePages(std::shared_ptr<const MultiFrameImage> pages)
{
    // The strip of pages below the document: a picked page scrolls into view, and scrolling the
    // document moves the strip's selection along.
    m_browser = new DisplayViewController(this);
    // The browser holds the PDF view along with its page strip, which is why removePDFView deletes
    // only the browser then.
    m_browser->showPages(std::move(pages), m_pdfView);
    QPdfPageNavigator* navigator = m_pdfView->pageNavigator();
    connect(m_browser, &DisplayViewController::currentIndexChanged, navigator,
            [navigator](int page) { navigator->jump(page, QPointF(), navigator->currentZoom()); });
    connect(navigator, &QPdfPageNavigator::currentPageChanged, m_browser, &DisplayViewController::setCurrentIndex);
    place(m_browser);
}

void ViewerArea::present(const QString& strPath, Loaded loaded, bool bAskPassword)
{
    switch (loaded.viewer) {
    case PreviewViewer::none:
        break;
    case PreviewViewer::archiveTable:
        // The shared order member carries a header click over to later tables.
        m_archive = new ArchivePreviewTable(m_archiveOrder, this);
        connect(m_archive, &ArchivePreviewTable::listingFinished, this,
                [this, table = m_archive, strPath](ArchivePreviewStatus status) {
                    // Only a complete listing is reported, and only while the table still exists.
                    if (table && status == ArchivePreviewStatus::ok)
                        emit archiveListed(strPath, table->listedIdentity());
                });
        m_archive->previewlocalArchiveFile(strPath, bAskPassword);
        place(m_archive);
        m_viewer = PreviewViewer::archiveTable;
        break;
    case PreviewViewer::programIcon:
        onlyDisplayIcon(strPath);
        break;
    case PreviewViewer::fileIcon:
    case PreviewViewer::thumbnail:
    case PreviewViewer::office:
        displayPreview(strPath, loaded);
        break;
    case PreviewViewer::text:
        displayText(loaded);
        break;
    case PreviewViewer::doc:
        displayDoc(loaded);
        break;
    case PreviewViewer::message:
        showMessage(strPath, loaded.message, loaded.offerUnlock);
        m_viewer = PreviewViewer::message;
        break;
    case PreviewViewer::image:
        displayImage(loaded);
        break;
    case PreviewViewer::pdf:
        displayPDF(loaded);
        break;
    case PreviewViewer::audiovisual:
        displayAV(strPath);
        break;
    }
    // Emitted for every answer, none included, with whatever viewer the branch recorded.
    emit viewerReady(m_viewer);
}
