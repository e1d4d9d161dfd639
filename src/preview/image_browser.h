#pragma once

// The image browser: the frames of an animated or multi-image file, or the pages of a document, one at
// a time, a strip of thumbnails to pick one, buttons to step through them and a way to save the one on
// show. An animation plays by itself, each frame shown for its own delay, and loops.
//
// Frames are decoded and thumbnails made on workers: the window never waits for a decoder. The source
// is shared with those workers and never changed after it was opened; a browser that goes away stops
// its thumbnail pass and drops every answer still on its way.

#include "preview/image_browser_views.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QWidget>

#include <atomic>
#include <memory>
#include <optional>
#include <utility>

class ImageView;
class MultiFrameImage;
class QLabel;
class QScrollArea;
class QTimer;
class QToolButton;

// The source of a GIF, WebP or icon file of more than one image, opened and with its frames read, for
// the browser; none for any other file or one that cannot be read. Runs on a worker.
std::shared_ptr<MultiFrameImage> openFramesForBrowser(const QString& strPath);

class DisplayViewController : public QWidget, public CollectionViewImageItemDeletgate {
    Q_OBJECT
public:
    explicit DisplayViewController(QWidget* parent = nullptr);
    ~DisplayViewController() override;

    // The frames of `source` in the browser's own display; an animation starts playing.
    void showFrames(std::shared_ptr<const MultiFrameImage> source);
    // `pageView` (which draws the document's pages itself, and is taken over) above the strip of the
    // source's pages. Picking a page emits `currentIndexChanged`; `setCurrentIndex` follows the view.
    void showPages(std::shared_ptr<const MultiFrameImage> source, QWidget* pageView);

    int count() const { return m_count; }
    int currentIndex() const { return m_current; }
    bool isAnimated() const { return m_animated; }
    bool isPlaying() const { return m_playing; }
    // How long the frame on show stays, in milliseconds, while playing.
    int playInterval() const;

    // Selects the frame or page and shows it (frames: once decoded); no signal.
    void setCurrentIndex(int index);
    // What the user does: stepping or picking stops the animation.
    void play();
    void pause();
    void stepForward();
    void stepBackward();
    void pick(int index);

    // Writes the frame or page on show in the format chosen below the strip; `exportFinished` tells.
    void exportCurrentFrame(const QString& path);

    const QImage& shownFrame() const { return m_shownFrame; }
    const QList<CollectionViewImageItem*>& items() const { return m_items; }
    CenteredClipView* clipView() const { return m_clip; }
    ExportImageSetView* exportSettings() const { return m_export; }
    QLabel* positionLabel() const { return m_position; }

    void didMouseDown(QMouseEvent* sEvent, CollectionViewImageItem* sItem) override;

signals:
    // The user picked a frame or page (not sent for `setCurrentIndex`).
    void currentIndexChanged(int index);
    // A frame is on the display.
    void frameShown(int index);
    // The thumbnail pass has ended.
    void thumbnailsDone();
    void exportFinished(bool ok);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // An animation out of sight (the pane collapsed, the window minimized) does not keep decoding.
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void build(std::shared_ptr<const MultiFrameImage> source, QWidget* display);
    void addItems();
    void startThumbnails();
    void requestFrame(int index, bool prefetch);
    void frameArrived(int index, QImage frame, bool prefetch);
    void present(int index, const QImage& frame);
    void playTimerDue();
    void markCurrent(int index);
    void fitFrame();
    void updateControls();
    void chooseExportPath();

    std::shared_ptr<const MultiFrameImage> m_source;
    std::shared_ptr<std::atomic_bool> m_stopThumbnails = std::make_shared<std::atomic_bool>(false);
    int m_count = 0;
    QList<CollectionViewImageItem*> m_items;  // made a few at a time
    QHash<int, QImage> m_waitingThumbnails;   // for items not made yet
    int m_current = -1;
    bool m_pages = false;
    bool m_animated = false;
    bool m_playing = false;
    bool m_playWhenShown = false;
    bool m_resumeWhenVisible = false;
    quint64 m_request = 0;  // the frame request whose answer is awaited; older answers are dropped
    std::optional<std::pair<int, QImage>> m_prefetched;
    bool m_timerDue = false;
    QImage m_shownFrame;

    QTimer* m_timer;
    CenteredClipView* m_clip = nullptr;
    ImageView* m_frameView = nullptr;
    QToolButton* m_previous;
    QToolButton* m_playPause;
    QToolButton* m_next;
    QLabel* m_position;
    QScrollArea* m_strip;
    QWidget* m_stripContents;
    ExportImageSetView* m_export;
    QToolButton* m_save;
};
