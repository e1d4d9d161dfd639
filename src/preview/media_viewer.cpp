/*
 * The viewer builds a picture area, a control bar and a filler, then works only through a player
 * host that lives on another thread: it posts requests (open, togglePlay, seek) and updates its
 * widgets from the host's queued signals. The hasVideoChanged signal decides whether the picture
 * or the filler fills the area, and losing the picture also ends full screen. Full screen turns
 * the same widget into a window of its own and back again. The slider shows only at the inline
 * width, which is checked again on every resize.
 */
#include "preview/media_viewer.h"

#include "model/strings.h"
#include "preview/info_lines.h"
#include "preview/media_player_host.h"
#include "preview/video_picture.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

MediaViewer::MediaViewer(QWidget* parent)
    : QWidget(parent), m_host(MediaPlayerHost::create()), m_video(new VideoPicture(this)),
      m_bar(new QWidget(this)), m_play(new QToolButton(m_bar)), m_slider(new QSlider(Qt::Horizontal, m_bar)),
      m_time(new QLabel(m_bar)), m_fullScreen(new QToolButton(m_bar)), m_filler(new QWidget(this))
{
    setFocusPolicy(Qt::StrongFocus);
    m_play->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    m_play->setAutoRaise(true);
    m_time->setTextFormat(Qt::PlainText);
    // The label reads zero until the first position report arrives.
    m_time->setText(convertSecondsToString(0));
    auto* bar = new QHBoxLayout(m_bar);
    bar->setContentsMargins(4, 2, 4, 2);
    bar->addWidget(m_play);
    bar->addWidget(m_slider, 1);
    bar->addWidget(m_time);
    bar->addWidget(m_fullScreen);
    m_fullScreen->setAutoRaise(true);
    m_fullScreen->setIcon(QIcon::fromTheme(QStringLiteral("view-fullscreen"), style()->standardIcon(QStyle::SP_TitleBarMaxButton)));
    m_fullScreen->setToolTip(localizedString(QStringLiteral("msg.previewFullScreen")));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_video, 1);
    layout->addWidget(m_bar);
    // Sound alone: the bar at the top of the area and nothing (no black picture) below it.
    layout->addWidget(m_filler, 1);
    // Hides the picture until the host reports video, so the filler holds the area and the
    // full-screen button stays hidden at first.
    showPicture(false);
    // eventFilter watches the picture for double clicks that toggle full screen.
    m_video->installEventFilter(this);
    connect(m_fullScreen, &QToolButton::clicked, this, [this] { setFullScreenView(!m_isFullScreen); });
    // The host lives on the media thread: every connection below is queued.
    connect(m_host, &MediaPlayerHost::hasVideoChanged, this, &MediaViewer::showPicture);
    connect(m_play, &QToolButton::clicked, this, [this] { m_host->togglePlay(); });
    connect(m_host, &MediaPlayerHost::playingChanged, this, [this](bool playing) {
        m_playing = playing;
        m_play->setIcon(style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    });
    connect(m_host, &MediaPlayerHost::durationChanged, this, [this](qint64 duration) {
        m_durationMs = duration;
        // The range is capped at the int maximum so the cast cannot wrap: a duration of
        // 3,000,000,000 ms gives a range of 0 to 2147483647.
        m_slider->setRange(0, int(qMin<qint64>(duration, std::numeric_limits<int>::max())));
    });
    connect(m_host, &MediaPlayerHost::positionChanged, this, &MediaViewer::showPosition);
    // sliderMoved fires only while the user drags, not on setValue from showPosition, so position
    // reports are not sent back as seeks.
    connect(m_slider, &QSlider::sliderMoved, this, [this](int value) { m_host->seek(value); });
    connect(m_host, &MediaPlayerHost::mediaInfoReady, this, &MediaViewer::mediaInfoReady);
    // Runs on the GUI thread; frames that arrive between two of these calls are dropped by the
    // host.
    connect(m_host, &MediaPlayerHost::frameReady, this, [this] { m_video->setFrame(m_host->takeFrame()); });
    applyControlsStyle();
}

MediaViewer::~MediaViewer()
{
    // The picture shown shares its data with the player's buffers: it goes before the player.
    m_video->setFrame(QVideoFrame());
    // After release, m_host must not be touched again.
    MediaPlayerHost::release(m_host);
}

void MediaViewer::setSource(const QString& strPath)
{
    // The URL is kept only for source(); the host gets the plain path.
    m_source = QUrl::fromLocalFile(strPath);
    m_host->open(strPath);
}

bool MediaViewer::showsPicture() const
{
    return !m_video->isHidden();
}

void MediaViewer::showPicture(bool hasVideo)
{
    m_video->setVisible(hasVideo);
    m_filler->setVisible(!hasVideo);
    m_fullScreen->setVisible(hasVideo);
    if (!hasVideo && m_isFullScreen)
        setFullScreenView(false);
}

void MediaViewer::setFullScreenView(bool fullScreen)
{
    // Asking for the current state does nothing, and full screen is refused while no picture is
    // shown, so sound alone never goes full screen.
    if (fullScreen == m_isFullScreen || (fullScreen && !showsPicture()))
        return;
    m_isFullScreen = fullScreen;
    // The viewer leaves its place in the pane for a window of its own and comes back to it: its
    // layout slot stays, so the pane takes it back as it was.
    setWindowFlag(Qt::Window, fullScreen);
    if (fullScreen) {
        showFullScreen();
        activateWindow();
        // Takes focus so that Escape and F reach keyPressEvent in the new window.
        setFocus(Qt::OtherFocusReason);
    } else {
        showNormal();
    }
    m_fullScreen->setIcon(fullScreen ? QIcon::fromTheme(QStringLiteral("view-restore"), style()->standardIcon(QStyle::SP_TitleBarNormalButton))
                                     : QIcon::fromTheme(QStringLiteral("view-fullscreen"), style()->standardIcon(QStyle::SP_TitleBarMaxButton)));
    m_fullScreen->setToolTip(localizedString(fullScreen ? QStringLiteral("msg.previewLeaveFullScreen")
                                                        : QStringLiteral("msg.previewFullScreen")));
}

void MediaViewer::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && m_isFullScreen) {
        setFullScreenView(false);
        return;
    }
    // F counts only with no modifier and only while a picture is shown; every other key goes to
    // the base class.
    if (event->key() == Qt::Key_F && event->modifiers() == Qt::NoModifier && showsPicture()) {
        setFullScreenView(!m_isFullScreen);
        return;
    }
    QWidget::keyPressEvent(event);
}

bool MediaViewer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_video && event->type() == QEvent::MouseButtonDblClick) {
        setFullScreenView(!m_isFullScreen);
        // Returning true keeps the double click from the picture widget itself.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool MediaViewer::isInlineStyle() const
{
    return width() >= kInlineControlsWidth;
}

void MediaViewer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyControlsStyle();
}

void MediaViewer::applyControlsStyle()
{
    m_slider->setVisible(isInlineStyle());
}

void MediaViewer::showPosition(qint64 positionMs)
{
    // While the user holds the slider, reports do not pull it from under the pointer, but the time
    // label still updates.
    if (!m_slider->isSliderDown())
        m_slider->setValue(int(qMin<qint64>(positionMs, std::numeric_limits<int>::max())));
    // Integer division drops the milliseconds: 61999 ms is shown as 61 seconds.
    m_time->setText(convertSecondsToString(positionMs / 1000) + QStringLiteral(" / ")
                    + convertSecondsToString(m_durationMs / 1000));
}
