#include "preview/media_viewer.h"

#include "model/strings.h"
#include "preview/info_lines.h"
#include "preview/video_picture.h"

#include <QAudioOutput>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoSink>

#include <cmath>
#include <limits>

MediaViewer::MediaViewer(QWidget* parent)
    : QWidget(parent), m_player(new QMediaPlayer(this)), m_audio(new QAudioOutput(this)), m_video(new VideoPicture(this)),
      m_bar(new QWidget(this)), m_play(new QToolButton(m_bar)), m_slider(new QSlider(Qt::Horizontal, m_bar)),
      m_time(new QLabel(m_bar)), m_fullScreen(new QToolButton(m_bar)), m_filler(new QWidget(this))
{
    setFocusPolicy(Qt::StrongFocus);
    m_player->setAudioOutput(m_audio);
    m_player->setVideoOutput(m_video->videoSink());
    m_play->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    m_play->setAutoRaise(true);
    m_time->setTextFormat(Qt::PlainText);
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
    showPicture(false);
    m_video->installEventFilter(this);
    connect(m_fullScreen, &QToolButton::clicked, this, [this] { setFullScreenView(!m_isFullScreen); });
    connect(m_player, &QMediaPlayer::hasVideoChanged, this, &MediaViewer::showPicture);

    connect(m_play, &QToolButton::clicked, this, [this] {
        if (m_player->playbackState() == QMediaPlayer::PlayingState)
            m_player->pause();
        else
            m_player->play();
    });
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
        m_play->setIcon(style()->standardIcon(state == QMediaPlayer::PlayingState ? QStyle::SP_MediaPause
                                                                                  : QStyle::SP_MediaPlay));
    });
    connect(m_player, &QMediaPlayer::durationChanged, this, [this](qint64 duration) {
        m_slider->setRange(0, int(qMin<qint64>(duration, std::numeric_limits<int>::max())));
    });
    connect(m_player, &QMediaPlayer::positionChanged, this, &MediaViewer::showPosition);
    connect(m_slider, &QSlider::sliderMoved, m_player, [this](int value) { m_player->setPosition(value); });
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia
            || status == QMediaPlayer::InvalidMedia)
            reportInfo();
    });
    connect(m_player, &QMediaPlayer::errorOccurred, this, [this] { reportInfo(); });
    connect(m_player, &QMediaPlayer::metaDataChanged, this, &MediaViewer::refreshInfo);
    connect(m_player, &QMediaPlayer::tracksChanged, this, &MediaViewer::refreshInfo);
    connect(m_video->videoSink(), &QVideoSink::videoSizeChanged, this, &MediaViewer::refreshInfo, Qt::QueuedConnection);
    applyControlsStyle();
}

MediaViewer::~MediaViewer()
{
    m_player->stop();
}

void MediaViewer::setSource(const QString& strPath)
{
    m_reported = false;
    m_player->setSource(QUrl::fromLocalFile(strPath));
}

void MediaViewer::stop()
{
    m_player->setPosition(0);
    m_player->pause();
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
    if (fullScreen == m_isFullScreen || (fullScreen && !showsPicture()))
        return;
    m_isFullScreen = fullScreen;
    // The viewer leaves its place in the pane for a window of its own and comes back to it: its
    // layout slot stays, so the pane takes it back as it was.
    setWindowFlag(Qt::Window, fullScreen);
    if (fullScreen) {
        showFullScreen();
        activateWindow();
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
    if (!m_slider->isSliderDown())
        m_slider->setValue(int(qMin<qint64>(positionMs, std::numeric_limits<int>::max())));
    m_time->setText(convertSecondsToString(positionMs / 1000) + QStringLiteral(" / ")
                    + convertSecondsToString(m_player->duration() / 1000));
}

double MediaViewer::durationSeconds() const
{
    const qint64 duration = m_player->duration();
    return duration > 0 ? double(duration) / 1000.0 : std::numeric_limits<double>::quiet_NaN();
}

std::optional<QSize> MediaViewer::pictureSize() const
{
    if (!m_player->hasVideo())
        return std::nullopt;
    // The stream's own size where the container does not state one; left out when neither knows.
    QSize resolution = m_player->metaData().value(QMediaMetaData::Resolution).toSize();
    const QList<QMediaMetaData> tracks = m_player->videoTracks();
    const int track = qMax(0, m_player->activeVideoTrack());
    if (!resolution.isValid() && track < tracks.size())
        resolution = tracks.at(track).value(QMediaMetaData::Resolution).toSize();
    // Else the size of the decoded pictures, once the first one has come.
    if (!resolution.isValid() || resolution.isEmpty())
        resolution = m_video->videoSink()->videoSize();
    if (!resolution.isValid() || resolution.isEmpty())
        return std::nullopt;
    // A portrait clip is often stored sideways with an orientation that turns it upright.
    QVariant orientation = m_player->metaData().value(QMediaMetaData::Orientation);
    if (!orientation.isValid() && track < tracks.size())
        orientation = tracks.at(track).value(QMediaMetaData::Orientation);
    return shownPictureSize(resolution, orientationDegrees(orientation));
}

void MediaViewer::reportInfo()
{
    if (m_reported)
        return;
    m_reported = true;
    m_reportedPicture = pictureSize();
    // Pausing a loaded medium shows its first picture without starting it.
    if (m_player->hasVideo() && m_player->playbackState() == QMediaPlayer::StoppedState)
        m_player->pause();
    showPosition(m_player->position());
    emit mediaInfoReady(durationSeconds(), m_reportedPicture);
}

void MediaViewer::refreshInfo()
{
    // Some media name their picture's size only once the first picture is decoded.
    if (!m_reported)
        return;
    const std::optional<QSize> picture = pictureSize();
    if (picture == m_reportedPicture)
        return;
    m_reportedPicture = picture;
    emit mediaInfoReady(durationSeconds(), picture);
}
