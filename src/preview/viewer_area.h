#pragma once

#include "model/file_info.h"
#include "preview/archive_preview_table.h"
#include "preview/preview_dispatch.h"

#include <QIcon>
#include <QImage>
#include <QSize>
#include <QWidget>

#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>

class DisplayViewController;
class ImageView;
class MediaViewer;
class MultiFrameImage;
class QLabel;
class QPdfDocument;
class QPdfView;
class QPlainTextEdit;
class QVBoxLayout;

// The area below the information lines that holds at most one viewer: text (plain text and Word
// documents), picture, PDF, audio and video, or an icon. The choice and the reading happen on a worker;
// a newer request (or `clear`) makes the result of an older one be dropped when it arrives.
class ViewerArea : public QWidget {
    Q_OBJECT
public:
    explicit ViewerArea(QWidget* parent = nullptr);
    ~ViewerArea() override;

    // Chooses the viewer for the row and fills it when the worker is done (`viewerReady`).
    void showFile(const QString& strPath, OperateFileType iType);
    // The icon drawn at `side` pixels (0: the icon's largest size up to 128) in the picture viewer, at once.
    void showIcon(const QIcon& icon, int side);
    // Takes the viewer down (a medium is stopped first) and forgets any pending request.
    void clear();

    // What the worker read for a request.
    struct Loaded;

    PreviewViewer currentViewer() const { return m_viewer; }
    bool isLoading() const { return m_loading; }
    // Whether the text viewer has taken the whole text (it is fed in pieces).
    bool isTextComplete() const { return m_textComplete; }

    // What the viewers hold (tests and the window that reuses the area look at these).
    QPlainTextEdit* textView() const { return m_text; }
    QLabel* cutNote() const { return m_cutNote; }
    // Why the file is shown as text when it is meant to be seen (PostScript that could not be drawn).
    QLabel* textNotice() const { return m_notice; }
    ImageView* imageView() const { return m_image; }
    QPdfView* pdfView() const { return m_pdfView; }
    QPdfDocument* pdfDocument() const { return m_pdf.get(); }
    // The browser of a multi-image picture's frames or of a document's pages (around the PDF viewer).
    DisplayViewController* imageBrowser() const { return m_browser; }
    MediaViewer* mediaViewer() const { return m_media; }
    ArchivePreviewTable* archiveTable() const { return m_archive; }
    // What the message viewer says (a picture or PDF that cannot be shown, a file being drawn).
    QLabel* messageLabel() const { return m_message; }

signals:
    // The worker's answer for the latest request is on show.
    void viewerReady(PreviewViewer viewer);
    // Forwarded from the medium viewer.
    void mediaInfoReady(double durationSeconds, std::optional<QSize> pictureSize);
    // The text viewer holds the whole text.
    void textComplete();

private:
    void present(const QString& strPath, Loaded loaded);
    void browsePages(std::shared_ptr<const MultiFrameImage> pages);
    void takeDown();
    void putIcon(const QIcon& icon, int side, PreviewViewer viewer);
    void showText(QStringList chunks, bool cut, const QString& notice = QString());
    void feedText(std::shared_ptr<QStringList> chunks, qsizetype next);
    void showMessage(const QString& strPath, const QString& text, bool offerUnlock);
    // The message viewer's line that a file is being drawn, until the worker's answer replaces it; it is
    // no answer (`viewerReady` waits) and leaves `isLoading` set.
    void showDrawing(const QString& strPath);
    void showOffice(const QString& strPath, const QImage& thumbnail);

    QVBoxLayout* m_layout;
    quint64 m_generation = 0;
    bool m_loading = false;
    PreviewViewer m_viewer = PreviewViewer::none;
    QWidget* m_current = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QLabel* m_cutNote = nullptr;
    QLabel* m_notice = nullptr;
    bool m_textComplete = true;
    ImageView* m_image = nullptr;
    QPdfView* m_pdfView = nullptr;
    std::shared_ptr<QPdfDocument> m_pdf;  // loaded on the worker
    DisplayViewController* m_browser = nullptr;
    MediaViewer* m_media = nullptr;
    ArchivePreviewTable* m_archive = nullptr;
    QLabel* m_message = nullptr;
    // Set when the request is dropped: a worker then no longer asks for a password.
    std::shared_ptr<std::atomic_bool> m_cancel;
    // Kept across listings: a header click sets the order of every later archive table.
    ArchiveTableOrder m_archiveOrder;
};
