#pragma once

#include "model/file_info.h"
#include "preview/archive_preview_table.h"
#include "preview/preview_dispatch.h"

#include <QImage>
#include <QPointer>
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

    // Chooses the viewer for the row and fills it when the worker is done (`viewerReady`). An archive's
    // table asks for its password only with bAskPassword.
    void showFile(const QString& strPath, OperateFileType iType, bool bAskPassword = true);
    // Takes the viewer down (a medium stops, on its own thread) and forgets any pending request.
    void clear();
    // Says in place of a viewer why nothing is shown (the message viewer, as for a file it cannot show).
    void showNotice(const QString& text);

    // What the worker read for a request.
    struct Loaded;

    PreviewViewer currentViewer() const { return m_viewer; }
    bool isLoading() const { return m_loading; }
    // Whether the text viewer has taken the whole text (it is fed in pieces).
    bool isTextComplete() const { return m_textComplete; }

    // What the viewers hold (tests and the window that reuses the area look at these).
    QPlainTextEdit* textView() const;
    QLabel* cutNote() const;
    // Why the file is shown as text when it is meant to be seen (PostScript that could not be drawn).
    QLabel* textNotice() const;
    ImageView* imageView() const;
    QPdfView* pdfView() const;
    QPdfDocument* pdfDocument() const { return m_pdf.get(); }
    // The browser of a multi-image picture's frames or of a document's pages (around the PDF viewer).
    DisplayViewController* imageBrowser() const;
    MediaViewer* mediaViewer() const;
    ArchivePreviewTable* archiveTable() const;
    // What the message viewer says (a picture or PDF that cannot be shown, a file being drawn).
    QLabel* messageLabel() const;

signals:
    // The worker's answer for the latest request is on show.
    void viewerReady(PreviewViewer viewer);
    // Forwarded from the medium viewer.
    void mediaInfoReady(double durationSeconds, std::optional<QSize> pictureSize);
    // The text viewer holds the whole text.
    void textComplete();
    // The archive table listed the archive at strPath: these are the files its rows were read from.
    void archiveListed(const QString& strPath, const ArchiveIdentity& sIdentity);

private:
    void present(const QString& strPath, Loaded loaded, bool bAskPassword);
    // One per viewer: each takes down the earlier viewer of its own kind, builds a new one and fills it
    // with what the worker read of the file.
    void displayText(Loaded& loaded);
    void displayDoc(Loaded& loaded);
    void displayImage(Loaded& loaded);
    void displayImage(const QImage& sImage);
    void displayPDF(Loaded& loaded);
    void displayAV(const QString& strPath);
    // What no viewer of ours shows: an office document's thumbnail and text, the desktop's thumbnail,
    // or else the file's icon at its own size.
    void displayPreview(const QString& strPath, Loaded& loaded);
    // A program's or library's icon at 96 by 96 pixels, never its contents; nothing for an empty path or
    // a path without an icon.
    void onlyDisplayIcon(const QString& strPath);
    // The path's icon at its own size (its largest up to 128 pixels); nothing without an icon.
    void displayPathDefaultIcon(const QString& strPath);
    // Each does nothing when its viewer is not there.
    void removeTextView();
    void removeImageView();
    void removePDFView();
    void removeAVPlayerView();
    void removePreviewView();
    void takeDown();
    void place(QWidget* viewer);
    void browsePages(std::shared_ptr<const MultiFrameImage> pages);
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
    // Each viewer is deleted when it is taken down, and a viewer inside another (the office document's
    // text and thumbnail, the PDF view inside its page browser) goes with it: guarded pointers.
    QPointer<QPlainTextEdit> m_text;
    QPointer<QLabel> m_cutNote;
    QPointer<QLabel> m_notice;
    bool m_textComplete = true;
    QPointer<ImageView> m_image;
    QPointer<QPdfView> m_pdfView;
    std::shared_ptr<QPdfDocument> m_pdf;  // loaded on the worker
    QPointer<DisplayViewController> m_browser;
    QPointer<MediaViewer> m_media;
    QPointer<ArchivePreviewTable> m_archive;
    QPointer<QWidget> m_preview;  // the office document's thumbnail and text
    QPointer<QWidget> m_messageBox;
    QPointer<QLabel> m_message;
    // Set when the request is dropped: a worker then no longer asks for a password.
    std::shared_ptr<std::atomic_bool> m_cancel;
    // Kept across listings: a header click sets the order of every later archive table.
    ArchiveTableOrder m_archiveOrder;
};
