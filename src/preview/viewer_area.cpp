#include "preview/viewer_area.h"

#include "model/strings.h"
#include "preview/doc_text.h"
#include "preview/dynamic_image.h"
#include "preview/image_browser.h"
#include "preview/image_view.h"
#include "preview/media_viewer.h"
#include "preview/multi_frame_image.h"
#include "preview/text_loading.h"
#include "services/dispatch.h"
#include "services/file_icons.h"

#include <QLabel>
#include <QLocale>
#include <QCoreApplication>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

struct ViewerArea::Loaded {
    PreviewViewer viewer = PreviewViewer::none;
    bool cut = false;
    QStringList textChunks;
    QImage image;
    // Frames of a multi-image picture or the pages of a document of more than one page.
    std::shared_ptr<const MultiFrameImage> frames;
    std::shared_ptr<QPdfDocument> pdf;
};

namespace {

ViewerArea::Loaded loadForViewer(const QString& strPath, OperateFileType iType)
{
    ViewerArea::Loaded loaded;
    loaded.viewer = choosePreviewViewer(strPath, iType);
    switch (loaded.viewer) {
    case PreviewViewer::text: {
        const PreviewText text = loadPreviewText(strPath);
        loaded.cut = text.cut;
        loaded.textChunks = previewTextChunks(text.text);
        break;
    }
    case PreviewViewer::doc:
        loaded.textChunks = previewTextChunks(convertWordDocumentToText(strPath));
        break;
    case PreviewViewer::image:
        loaded.frames = openFramesForBrowser(strPath);
        if (!loaded.frames)
            loaded.image = loadPreviewImage(strPath);
        break;
    case PreviewViewer::pdf: {
        // Loaded here, not on the GUI thread: a large document takes long to open.
        auto pdf = std::make_unique<QPdfDocument>();
        pdf->load(strPath);
        pdf->moveToThread(QCoreApplication::instance()->thread());
        if (pdf->pageCount() > 1) {
            auto pages = std::make_shared<MultiFrameImage>();
            ImageInfo info;
            info.strImagePath = strPath;
            if (pages->initImage(info) == ImageOpenResult::ok)
                loaded.frames = std::move(pages);
        }
        loaded.pdf = std::move(pdf);
        break;
    }
    default:
        break;
    }
    return loaded;
}

}  // namespace

ViewerArea::ViewerArea(QWidget* parent) : QWidget(parent), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(2);
}

ViewerArea::~ViewerArea()
{
    takeDown();
}

void ViewerArea::showFile(const QString& strPath, OperateFileType iType)
{
    clear();
    if (strPath.isEmpty())
        return;
    const quint64 generation = m_generation;
    m_loading = true;
    QPointer<ViewerArea> self(this);
    backgroundTask([self, generation, strPath, iType] {
        Loaded loaded = loadForViewer(strPath, iType);
        mainTaskAsync([self, generation, strPath, loaded = std::move(loaded)]() mutable {
            if (!self || self->m_generation != generation)
                return;
            self->m_loading = false;
            self->present(strPath, std::move(loaded));
        });
    });
}

void ViewerArea::clear()
{
    ++m_generation;
    m_loading = false;
    takeDown();
}

void ViewerArea::takeDown()
{
    if (m_media)
        m_media->stop();
    if (m_pdfView)
        m_pdfView->setDocument(nullptr);
    // Deleted now, not later: a stopped player or a closed document must not outlive the row it showed.
    delete m_current;
    delete m_cutNote;
    m_pdf.reset();
    m_current = nullptr;
    m_cutNote = nullptr;
    m_browser = nullptr;
    m_text = nullptr;
    m_image = nullptr;
    m_pdfView = nullptr;
    m_media = nullptr;
    m_archive = nullptr;
    m_viewer = PreviewViewer::none;
    m_textComplete = true;
}

void ViewerArea::showText(QStringList chunks, bool cut)
{
    if (cut) {
        m_cutNote = new QLabel(localizedString(QStringLiteral("msg.previewTextCut"))
                                   .arg(QLocale().formattedDataSize(kPreviewTextLimit, 0, QLocale::DataSizeSIFormat)),
                               this);
        m_cutNote->setTextFormat(Qt::PlainText);
        m_cutNote->setWordWrap(true);
        m_layout->addWidget(m_cutNote);
    }
    m_textComplete = false;
    m_text = new QPlainTextEdit(this);
    m_text->setReadOnly(true);
    m_text->setUndoRedoEnabled(false);
    m_current = m_text;
    feedText(std::make_shared<QStringList>(std::move(chunks)), 0);
}

void ViewerArea::feedText(std::shared_ptr<QStringList> chunks, qsizetype next)
{
    // One piece per turn of the event loop, so that a long text never holds the window for long.
    if (!m_text || next >= chunks->size()) {
        m_textComplete = true;
        emit textComplete();
        return;
    }
    QTextCursor cursor(m_text->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(chunks->at(next));
    if (next == 0)
        m_text->moveCursor(QTextCursor::Start);
    const quint64 generation = m_generation;
    QTimer::singleShot(0, this, [this, chunks = std::move(chunks), next, generation] {
        if (generation == m_generation)
            feedText(chunks, next + 1);
    });
}

void ViewerArea::showIcon(const QIcon& icon, int side)
{
    clear();
    putIcon(icon, side, side == 0 ? PreviewViewer::fileIcon : PreviewViewer::programIcon);
}

void ViewerArea::putIcon(const QIcon& icon, int side, PreviewViewer viewer)
{
    QSize size(side, side);
    if (side <= 0) {
        const QList<QSize> sizes = icon.availableSizes();
        size = sizes.isEmpty() ? QSize(128, 128) : sizes.last().boundedTo(QSize(128, 128));
    }
    m_image = new ImageView(this);
    m_image->setImage(icon.pixmap(size, devicePixelRatioF()).toImage());
    m_current = m_image;
    m_layout->addWidget(m_current, 1);
    m_viewer = viewer;
}

void ViewerArea::browsePages(std::shared_ptr<const MultiFrameImage> pages)
{
    // The strip of pages below the document: a picked page scrolls into view, and scrolling the
    // document moves the strip's selection along.
    m_browser = new DisplayViewController(this);
    m_browser->showPages(std::move(pages), m_pdfView);
    QPdfPageNavigator* navigator = m_pdfView->pageNavigator();
    connect(m_browser, &DisplayViewController::currentIndexChanged, navigator,
            [navigator](int page) { navigator->jump(page, QPointF(), navigator->currentZoom()); });
    connect(navigator, &QPdfPageNavigator::currentPageChanged, m_browser, &DisplayViewController::setCurrentIndex);
    m_current = m_browser;
}

void ViewerArea::present(const QString& strPath, Loaded loaded)
{
    switch (loaded.viewer) {
    case PreviewViewer::none:
        break;
    case PreviewViewer::archiveTable:
        m_archive = new ArchivePreviewTable(m_archiveOrder, this);
        m_archive->previewlocalArchiveFile(strPath);
        m_current = m_archive;
        break;
    case PreviewViewer::programIcon:
        putIcon(globalGetFileIcon(strPath), 96, loaded.viewer);
        break;
    case PreviewViewer::fileIcon:
        putIcon(globalGetFileIcon(strPath), 0, loaded.viewer);
        break;
    case PreviewViewer::text:
    case PreviewViewer::doc:
        showText(std::move(loaded.textChunks), loaded.cut);
        break;
    case PreviewViewer::image:
        if (loaded.frames) {
            m_browser = new DisplayViewController(this);
            m_browser->showFrames(std::move(loaded.frames));
            m_current = m_browser;
            break;
        }
        m_image = new ImageView(this);
        m_image->setImage(loaded.image);
        m_current = m_image;
        break;
    case PreviewViewer::pdf:
        m_pdf = std::move(loaded.pdf);
        m_pdfView = new QPdfView(this);
        m_pdfView->setPageMode(QPdfView::PageMode::MultiPage);
        m_pdfView->setZoomMode(QPdfView::ZoomMode::FitToWidth);
        m_pdfView->setDocument(m_pdf.get());
        m_current = m_pdfView;
        if (loaded.frames)
            browsePages(std::move(loaded.frames));
        break;
    case PreviewViewer::audiovisual:
        m_media = new MediaViewer(this);
        connect(m_media, &MediaViewer::mediaInfoReady, this, &ViewerArea::mediaInfoReady);
        m_media->setSource(strPath);
        m_current = m_media;
        break;
    }
    if (loaded.viewer != PreviewViewer::programIcon && loaded.viewer != PreviewViewer::fileIcon) {
        if (m_current)
            m_layout->addWidget(m_current, 1);
        m_viewer = loaded.viewer;
    }
    emit viewerReady(m_viewer);
}
