#include "preview/media_player_host.h"

#include "preview/info_lines.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QThread>
#include <QUrl>
#include <QVideoSink>

#include <limits>
#include <utility>

namespace {

std::atomic<int> g_releasing{0};

QMutex g_threadMutex;
QThread* g_thread = nullptr;

// At the end of the application object, the players let go of are freed before the thread ends.
void endMediaThread()
{
    QThread* thread = nullptr;
    {
        QMutexLocker lock(&g_threadMutex);
        thread = std::exchange(g_thread, nullptr);
    }
    if (!thread)
        return;
    thread->quit();
    thread->wait();
    delete thread;
}

// One thread for every player of the run: a player being freed there makes the next one wait, never
// the GUI thread.
QThread* mediaThread()
{
    QMutexLocker lock(&g_threadMutex);
    if (!g_thread) {
        g_thread = new QThread;
        g_thread->setObjectName(QStringLiteral("media"));
        g_thread->start();
        qAddPostRoutine(&endMediaThread);
    }
    return g_thread;
}

}  // namespace

MediaPlayerHost* MediaPlayerHost::create()
{
    auto* host = new MediaPlayerHost;
    host->moveToThread(mediaThread());
    return host;
}

void MediaPlayerHost::release(MediaPlayerHost* host)
{
    if (!host)
        return;
    g_releasing.fetch_add(1);
    host->m_released = true;
    // What was already sent reaches the viewer only while it exists; nothing more is sent to it.
    host->disconnect();
    host->deleteLater();
}

bool MediaPlayerHost::isReleasing()
{
    return g_releasing.load() > 0;
}

MediaPlayerHost::~MediaPlayerHost()
{
    // The audio output goes first: it detaches itself from its player, which must still be there.
    delete m_audio;
    delete m_player;
    delete m_sink;
    if (m_released)
        g_releasing.fetch_sub(1);
}

void MediaPlayerHost::open(const QString& strPath)
{
    QMetaObject::invokeMethod(this, [this, strPath] { openNow(strPath); }, Qt::QueuedConnection);
}

void MediaPlayerHost::togglePlay()
{
    QMetaObject::invokeMethod(this, [this] {
        if (!m_player)
            return;
        if (m_player->playbackState() == QMediaPlayer::PlayingState)
            m_player->pause();
        else
            m_player->play();
    }, Qt::QueuedConnection);
}

void MediaPlayerHost::seek(qint64 positionMs)
{
    QMetaObject::invokeMethod(this, [this, positionMs] {
        if (m_player)
            m_player->setPosition(positionMs);
    }, Qt::QueuedConnection);
}

QVideoFrame MediaPlayerHost::takeFrame()
{
    QMutexLocker lock(&m_frameMutex);
    m_frameWaiting = false;
    return std::exchange(m_frame, QVideoFrame());
}

void MediaPlayerHost::keepFrame(const QVideoFrame& frame)
{
    QMutexLocker lock(&m_frameMutex);
    m_frame = frame;
    if (std::exchange(m_frameWaiting, true))
        return;
    lock.unlock();
    emit frameReady();
}

void MediaPlayerHost::openNow(const QString& strPath)
{
    if (m_released)
        return;
    if (!m_player) {
        m_player = new QMediaPlayer(this);
        m_audio = new QAudioOutput(this);
        m_sink = new QVideoSink(this);
        m_player->setAudioOutput(m_audio);
        m_player->setVideoOutput(m_sink);
        connect(m_sink, &QVideoSink::videoFrameChanged, this, &MediaPlayerHost::keepFrame);
        connect(m_sink, &QVideoSink::videoSizeChanged, this, &MediaPlayerHost::refreshInfo, Qt::QueuedConnection);
        connect(m_player, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
            emit playingChanged(state == QMediaPlayer::PlayingState);
        });
        connect(m_player, &QMediaPlayer::durationChanged, this, &MediaPlayerHost::durationChanged);
        connect(m_player, &QMediaPlayer::positionChanged, this, &MediaPlayerHost::positionChanged);
        connect(m_player, &QMediaPlayer::hasVideoChanged, this, &MediaPlayerHost::hasVideoChanged);
        connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
            if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia
                || status == QMediaPlayer::InvalidMedia)
                reportInfo();
        });
        connect(m_player, &QMediaPlayer::errorOccurred, this, &MediaPlayerHost::reportInfo);
        connect(m_player, &QMediaPlayer::metaDataChanged, this, &MediaPlayerHost::refreshInfo);
        connect(m_player, &QMediaPlayer::tracksChanged, this, &MediaPlayerHost::refreshInfo);
    }
    m_reported = false;
    m_player->setSource(QUrl::fromLocalFile(strPath));
}

double MediaPlayerHost::durationSeconds() const
{
    const qint64 duration = m_player->duration();
    return duration > 0 ? double(duration) / 1000.0 : std::numeric_limits<double>::quiet_NaN();
}

std::optional<QSize> MediaPlayerHost::pictureSize() const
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
        resolution = m_sink->videoSize();
    if (!resolution.isValid() || resolution.isEmpty())
        return std::nullopt;
    // A portrait clip is often stored sideways with an orientation that turns it upright.
    QVariant orientation = m_player->metaData().value(QMediaMetaData::Orientation);
    if (!orientation.isValid() && track < tracks.size())
        orientation = tracks.at(track).value(QMediaMetaData::Orientation);
    return shownPictureSize(resolution, orientationDegrees(orientation));
}

void MediaPlayerHost::reportInfo()
{
    if (m_reported)
        return;
    m_reported = true;
    m_reportedPicture = pictureSize();
    // Pausing a loaded medium shows its first picture without starting it.
    if (m_player->hasVideo() && m_player->playbackState() == QMediaPlayer::StoppedState)
        m_player->pause();
    emit positionChanged(m_player->position());
    emit mediaInfoReady(durationSeconds(), m_reportedPicture);
}

void MediaPlayerHost::refreshInfo()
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
