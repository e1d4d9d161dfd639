/*
 * Runs the frame and page browser. It lays out a frame view or a caller's page view,
 * previous/play/next controls, a position line, a thumbnail strip and an export row. Frames are
 * decoded on background tasks and handed back to the main thread, where a request counter drops
 * any result that a later request has replaced. Playback pairs a single-shot timer for the shown
 * frame's delay with a prefetch of the next frame; the next frame appears only once the timer has
 * fired and the frame has arrived. Thumbnails stream in from a background walk that stops once the
 * controller is destroyed.
 */
#include "preview/image_browser.h"

#include "model/strings.h"
#include "preview/image_view.h"
#include "preview/multi_frame_image.h"
#include "services/dispatch.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QScrollArea>
#include <QStandardPaths>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// Returns nothing unless the file opens, is not a PDF and holds at least two images.
// readAllImagesOfGIF is called before returning, so the frames can be taken from memory later.
std::shared_ptr<MultiFrameImage> openFramesForBrowser(const QString& strPath)
{
    auto source = std::make_shared<MultiFrameImage>();
    ImageInfo info;
    info.strImagePath = strPath;
    if (source->initImage(info) != ImageOpenResult::ok || source->getImageType() == ImageType::PDF
        || source->getImageCount() < 2)
        return nullptr;
    source->readAllImagesOfGIF();
    return source;
}

namespace {

constexpr int kThumbnailSide = MultiFrameImage::kThumbnailSide;

QImage frameOf(const MultiFrameImage& source, int index)
{
    // Kept frames come from memory; an icon file's images, which are not kept, are decoded.
    const QImage frame = source.getGifImage(index);
    return frame.isNull() ? source.getOriginalImage(index) : frame;
}

// An auto-raised button with a standard icon and a localized tooltip, parented so that its owner
// deletes it.
QToolButton* toolButton(QStyle::StandardPixmap icon, const char* tip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolTip(localizedString(QLatin1String(tip)));
    button->setAutoRaise(true);
    return button;
}

}  // namespace

// Every control is made here so that build can lay them out. m_stripContents starts without a
// parent; the scroll area takes it over in setWidget.
DisplayViewController::DisplayViewController(QWidget* parent)
    : QWidget(parent), m_timer(new QTimer(this)), m_previous(toolButton(QStyle::SP_ArrowLeft, "msg.imageBrowserPrevious", this)),
      m_playPause(toolButton(QStyle::SP_MediaPlay, "msg.imageBrowserPlay", this)),
      m_next(toolButton(QStyle::SP_ArrowRight, "msg.imageBrowserNext", this)), m_position(new QLabel(this)),
      m_strip(new QScrollArea(this)), m_stripContents(new QWidget), m_export(new ExportImageSetView(QRect(0, 0, 2 + 100 + 100, 30), this)),
      m_save(new QToolButton(this))
{
    // Single-shot because each shown frame restarts the timer with its own delay.
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &DisplayViewController::playTimerDue);
    connect(m_previous, &QToolButton::clicked, this, &DisplayViewController::stepBackward);
    connect(m_next, &QToolButton::clicked, this, &DisplayViewController::stepForward);
    connect(m_playPause, &QToolButton::clicked, this, [this] { m_playing ? pause() : play(); });
    m_position->setTextFormat(Qt::PlainText);
    m_save->setText(localizedString(QStringLiteral("msg.imageBrowserSave")));
    connect(m_save, &QToolButton::clicked, this, &DisplayViewController::chooseExportPath);

    auto* strip = new QHBoxLayout(m_stripContents);
    strip->setContentsMargins(2, 2, 2, 2);
    strip->setSpacing(4);
    strip->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The stretch stays last: addItems inserts each item at its own index, ahead of it.
    strip->addStretch(1);
    m_strip->setWidget(m_stripContents);
    m_strip->setWidgetResizable(true);
    m_strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_strip->setFixedHeight(kThumbnailSide + 60);
}

DisplayViewController::~DisplayViewController()
{
    // Tells the thumbnail task to stop at its next thumbnail; the task took its own copy of the
    // flag when it started.
    m_stopThumbnails->store(true);
}

// Builds a centred clip view and watches its viewport's resizes so that fitFrame can refit the
// frame. Only a GIF or WebP with more than one image counts as animated. That shows the play
// button and starts playback once the first frame is presented.
void DisplayViewController::showFrames(std::shared_ptr<const MultiFrameImage> source)
{
    m_clip = new CenteredClipView(this);
    m_frameView = new ImageView;
    m_clip->setDocumentView(m_frameView);
    m_clip->viewport()->installEventFilter(this);
    const ImageType type = source->getImageType();
    m_animated = (type == ImageType::GIF || type == ImageType::WebP) && source->getImageCount() > 1;
    build(std::move(source), m_clip);
    // An animation starts once its first frame is on show.
    m_playWhenShown = m_animated;
    setCurrentIndex(0);
}

// Uses the caller's page view instead of a frame view. m_pages makes setCurrentIndex mark the item
// only, decoding nothing.
void DisplayViewController::showPages(std::shared_ptr<const MultiFrameImage> source, QWidget* pageView)
{
    m_pages = true;
    pageView->setParent(this);
    build(std::move(source), pageView);
    markCurrent(0);
}

// m_animated must be set before this runs, because it decides whether the play button shows.
// m_count is taken before addItems and startThumbnails run.
void DisplayViewController::build(std::shared_ptr<const MultiFrameImage> source, QWidget* display)
{
    m_source = std::move(source);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(display, 1);
    auto* controls = new QHBoxLayout;
    controls->addWidget(m_previous);
    controls->addWidget(m_playPause);
    controls->addWidget(m_next);
    controls->addWidget(m_position, 1);
    layout->addLayout(controls);
    layout->addWidget(m_strip);
    auto* saving = new QHBoxLayout;
    saving->addWidget(m_export, 1);
    saving->addWidget(m_save);
    layout->addLayout(saving);
    m_playPause->setVisible(m_animated);

    m_count = m_source->getImageCount();
    addItems();
    startThumbnails();
}

void DisplayViewController::addItems()
{
    // A few items per turn of the event loop: a file of thousands of frames never holds the window.
    constexpr int kItemsPerTurn = 100;
    auto* strip = static_cast<QHBoxLayout*>(m_stripContents->layout());
    // Each turn adds up to 100 items; with 250 frames the turns add items 0 to 99, 100 to 199, 200
    // to 249, then stop.
    const int end = qMin(m_count, int(m_items.size()) + kItemsPerTurn);
    for (int index = int(m_items.size()); index < end; ++index) {
        auto* item = new CollectionViewImageItem(index, QLocale().toString(index + 1), m_stripContents);
        item->delegate = this;
        // The selection is set here because markCurrent skips items that are not made yet.
        item->setSelected(index == m_current);
        // A thumbnail that arrived before its item was made is applied now and dropped from the
        // waiting map.
        if (const auto thumbnail = m_waitingThumbnails.find(index); thumbnail != m_waitingThumbnails.end()) {
            item->setThumbnail(*thumbnail);
            m_waitingThumbnails.erase(thumbnail);
        }
        strip->insertWidget(index, item);
        m_items.append(item);
    }
    // A zero-delay single shot lets the event loop run before the next batch.
    if (m_items.size() < m_count)
        QTimer::singleShot(0, this, &DisplayViewController::addItems);
}

// Runs visitThumbnails on a worker that holds its own references to the source and the stop flag.
// Each thumbnail is posted to the main thread, and the posted task checks the QPointer because the
// controller may be gone. Returning false from the visitor asks the walk to stop once the
// destructor has set the flag.
void DisplayViewController::startThumbnails()
{
    QPointer<DisplayViewController> self(this);
    backgroundTask([self, source = m_source, stop = m_stopThumbnails] {
        source->visitThumbnails([&](int index, const QImage& thumbnail) {
            mainTaskAsync([self, index, thumbnail] {
                if (!self)
                    return;
                // Thumbnails can arrive ahead of addItems; an index without an item yet is kept in
                // m_waitingThumbnails.
                if (index < self->m_items.size())
                    self->m_items.at(index)->setThumbnail(thumbnail);
                else
                    self->m_waitingThumbnails.insert(index, thumbnail);
            });
            return !stop->load();
        });
        // Emitted once the walk ends, whether it finished or was stopped.
        mainTaskAsync([self] {
            if (self)
                emit self->thumbnailsDone();
        });
    });
}

// The interval last given to the timer, which is the shown frame's delay in milliseconds, while
// playing; 0 when paused.
int DisplayViewController::playInterval() const
{
    return m_playing ? m_timer->interval() : 0;
}

void DisplayViewController::setCurrentIndex(int index)
{
    if (index < 0 || index >= count())
        return;
    markCurrent(index);
    // A new request also bumps m_request, so any prefetch still decoding is dropped when it
    // arrives.
    if (!m_pages)
        requestFrame(index, false);
}

// The user's choice: playback stops before the frame is requested, and currentIndexChanged is
// emitted even when the index is unchanged.
void DisplayViewController::pick(int index)
{
    if (index < 0 || index >= count())
        return;
    pause();
    setCurrentIndex(index);
    emit currentIndexChanged(index);
}

// Clamped at the last frame, so at the end pick gets the current index again and still pauses.
void DisplayViewController::stepForward()
{
    pick(qMin(m_current + 1, count() - 1));
}

void DisplayViewController::stepBackward()
{
    pick(qMax(m_current - 1, 0));
}

void DisplayViewController::didMouseDown(QMouseEvent*, CollectionViewImageItem* sItem)
{
    pick(sItem->index());
}

void DisplayViewController::play()
{
    if (!m_animated || m_playing)
        return;
    m_playing = true;
    updateControls();
    // The frame on show stays its own time while the next one is decoded.
    m_timerDue = false;
    // A frame prefetched before a pause is dropped for this run.
    m_prefetched.reset();
    // The delay in seconds becomes milliseconds, so 0.1 gives 100; qMax keeps a negative m_current
    // from reaching the source.
    m_timer->start(qRound(m_source->getGifImageDurationTime(qMax(m_current, 0)) * 1000));
    // Wraps to the first frame after the last: with 5 frames, frame 4 prefetches frame 0.
    requestFrame((m_current + 1) % count(), true);
}

void DisplayViewController::pause()
{
    m_playWhenShown = false;  // also before the first frame is there: the user has taken over
    if (!m_playing)
        return;
    m_playing = false;
    m_timer->stop();
    m_prefetched.reset();
    ++m_request;  // a frame decoded for the animation is no longer wanted
    updateControls();
}

// Each call bumps m_request, so only the newest request's frame reaches frameArrived; an older one
// decoded in the meantime is discarded.
void DisplayViewController::requestFrame(int index, bool prefetch)
{
    const quint64 request = ++m_request;
    QPointer<DisplayViewController> self(this);
    backgroundTask([self, source = m_source, index, request, prefetch] {
        QImage frame = frameOf(*source, index);
        mainTaskAsync([self, index, request, prefetch, frame = std::move(frame)] {
            if (self && self->m_request == request)
                self->frameArrived(index, frame, prefetch);
        });
    });
}

// A requested frame is shown at once. A prefetched one waits in m_prefetched until the timer is
// due, or is shown at once if the timer fired while it was decoding.
void DisplayViewController::frameArrived(int index, QImage frame, bool prefetch)
{
    if (!prefetch) {
        present(index, frame);
        return;
    }
    m_prefetched.emplace(index, std::move(frame));
    if (m_timerDue)
        playTimerDue();
}

// Reached from the timer, or from frameArrived when the frame came late. Whichever happens second
// shows the frame; the first only records its part.
void DisplayViewController::playTimerDue()
{
    m_timerDue = true;
    if (!m_playing || !m_prefetched)
        return;
    // Moved out and reset before present, so present starts the next cycle with nothing pending.
    const auto [index, frame] = std::move(*m_prefetched);
    m_prefetched.reset();
    markCurrent(index);
    present(index, frame);
}

void DisplayViewController::present(int index, const QImage& frame)
{
    m_shownFrame = frame;
    if (m_frameView) {
        m_frameView->setImage(frame);
        fitFrame();
    }
    // std::exchange clears the one-time request, so only the first frame presented after
    // showFrames can start playback.
    if (std::exchange(m_playWhenShown, false)) {
        // A browser out of sight starts when it is shown, not before.
        if (isVisible())
            play();
        else
            m_resumeWhenVisible = true;
    } else if (m_playing) {
        // Restarting the timer with this frame's delay and prefetching the one after keeps the
        // loop going.
        m_timerDue = false;
        m_timer->start(qRound(m_source->getGifImageDurationTime(index) * 1000));
        requestFrame((index + 1) % count(), true);
    }
    updateControls();
    emit frameShown(index);
}

void DisplayViewController::markCurrent(int index)
{
    // An item not made yet takes its selection when it is made.
    if (m_current >= 0 && m_current < m_items.size())
        m_items.at(m_current)->setSelected(false);
    m_current = index;
    if (index < m_items.size()) {
        m_items.at(index)->setSelected(true);
        // Scrolls the strip so that the selected item is in view, with a 4-pixel horizontal
        // margin.
        m_strip->ensureWidgetVisible(m_items.at(index), 4, 0);
    }
    updateControls();
}

void DisplayViewController::updateControls()
{
    const QString position = localizedString(m_pages ? QStringLiteral("msg.imageBrowserPage") : QStringLiteral("msg.imageBrowserFrame"))
                                 .arg(QLocale().toString(m_current + 1), QLocale().toString(count()));
    // The position line shows the delay, to 3 significant digits, only for an animation whose
    // current delay is above zero.
    const double delay = m_source && m_animated ? m_source->getGifImageDurationTime(m_current) : 0;
    m_position->setText(delay > 0 ? position + QStringLiteral(" · ")
                                        + localizedString(QStringLiteral("msg.imageBrowserDelay")).arg(QLocale().toString(delay, 'g', 3))
                                  : position);
    // Previous and next are enabled only when a step in that direction exists.
    m_previous->setEnabled(m_current > 0);
    m_next->setEnabled(m_current + 1 < count());
    m_playPause->setIcon(style()->standardIcon(m_playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    m_playPause->setToolTip(localizedString(m_playing ? QStringLiteral("msg.imageBrowserPause") : QStringLiteral("msg.imageBrowserPlay")));
}

// Refits the frame whenever the clip view's viewport is resized; the event still passes on.
bool DisplayViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (m_clip && watched == m_clip->viewport() && event->type() == QEvent::Resize)
        fitFrame();
    return QWidget::eventFilter(watched, event);
}

// m_resumeWhenVisible is set only when it was playing, so a paused browser stays paused when shown
// again.
void DisplayViewController::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_playing) {
        pause();
        m_resumeWhenVisible = true;
    }
}

void DisplayViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (std::exchange(m_resumeWhenVisible, false))
        play();
}

void DisplayViewController::fitFrame()
{
    // The frame at its own size, or smaller to fit the visible area; the clip view centres it.
    QSizeF size = m_shownFrame.deviceIndependentSize();
    const QSizeF visible(m_clip->viewport()->size());
    // Only shrinks: a 400×300 frame in a 200×200 area becomes 200×150, and a smaller frame keeps
    // its size.
    if (size.width() > visible.width() || size.height() > visible.height())
        size = size.scaled(visible, Qt::KeepAspectRatio);
    // At least 1×1, so an empty frame or viewport never gives a zero size.
    m_frameView->setFixedSize(size.toSize().expandedTo(QSize(1, 1)));
}

// Suggests the base name, the 1-based frame number and the format's suffix in the pictures folder;
// the third frame of anim.gif saved as PNG becomes anim-3.png.
void DisplayViewController::chooseExportPath()
{
    const QByteArray format = m_export->chosenFormat();
    const QString suggested = QDir(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation))
                                  .filePath(QStringLiteral("%1-%2.%3")
                                                .arg(QFileInfo(m_source->path()).completeBaseName())
                                                .arg(m_current + 1)
                                                .arg(QString::fromLatin1(format)));
    QPointer<DisplayViewController> self(this);
    const QString path = QFileDialog::getSaveFileName(this, localizedString(QStringLiteral("msg.imageBrowserSaveTitle")), suggested);
    // The preview may have moved on to another file while the dialog was open.
    if (!self || path.isEmpty())
        return;
    // A single-shot connection, made before the export starts, so each save reports only its own
    // result; a failure opens a warning that deletes itself when closed.
    connect(this, &DisplayViewController::exportFinished, this, [this, path](bool ok) {
        if (ok)
            return;
        auto* box = new QMessageBox(QMessageBox::Warning, QString(),
                                    localizedString(QStringLiteral("msg.imageBrowserSaveFailed")).arg(path), QMessageBox::Ok, this);
        box->setTextFormat(Qt::PlainText);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }, Qt::SingleShotConnection);
    exportCurrentFrame(path);
}

// The index, mode and format are captured when the task starts, so moving to another frame later
// does not change what is written. A null image or a failed write reports false.
void DisplayViewController::exportCurrentFrame(const QString& path)
{
    QPointer<DisplayViewController> self(this);
    // Pages are drawn anew at their own size; a frame is saved as decoded.
    backgroundTask([self, source = m_source, index = m_current, pages = m_pages, path, format = m_export->chosenFormat()] {
        const QImage frame = pages ? source->getOriginalImage(index) : frameOf(*source, index);
        QImageWriter writer(path, format);
        const bool ok = !frame.isNull() && writer.write(frame);
        mainTaskAsync([self, ok] {
            if (self)
                emit self->exportFinished(ok);
        });
    });
}
