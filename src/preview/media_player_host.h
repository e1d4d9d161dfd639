#pragma once

#include <QMutex>
#include <QObject>
#include <QSize>
#include <QVideoFrame>

#include <atomic>
#include <optional>

class QAudioOutput;
class QMediaPlayer;
class QVideoSink;

// The player of a sound or video preview, with its audio output and video sink, on a thread of its own
// from its making to its end. GStreamer changes a pipeline's state by waiting for its streaming threads,
// and Qt's video sink hands each picture to the thread the sink lives on and waits for it there: with
// the player on the GUI thread, leaving a playing clip held that thread for a third of a second even on
// an idle machine (the seek back waited for a picture that waited for the GUI thread), and longer on a
// loaded one. Here the GUI thread only posts requests and hears queued signals; it never calls into
// the player, and the player is stopped and freed on its own thread once the viewer lets go of it.
class MediaPlayerHost : public QObject {
    Q_OBJECT
public:
    // Made on the calling thread and handed to the media thread at once; nothing is played until open.
    static MediaPlayerHost* create();
    // The viewer lets go: nothing more is heard from the host, and its player is stopped and freed on
    // the media thread. The host must not be used after this.
    static void release(MediaPlayerHost* host);
    // Whether a player let go of is not yet freed.
    static bool isReleasing();

    // Requests from the viewer: each runs later, on the media thread.
    void open(const QString& strPath);
    void togglePlay();
    void seek(qint64 positionMs);

    // The latest picture the sink gave, taken once per frameReady (the frames in between are dropped:
    // a picture that comes faster than the viewer draws is never converted).
    QVideoFrame takeFrame();

    // Read only on the media thread (tests look at where the player lives).
    QMediaPlayer* player() const { return m_player; }

signals:
    void playingChanged(bool playing);
    void durationChanged(qint64 durationMs);
    void positionChanged(qint64 positionMs);
    void hasVideoChanged(bool hasVideo);
    // Once the medium is loaded (or failed to): its length in seconds (NaN when unknown) and the size of
    // its picture as shown (none for sound, or while unknown); again when the picture's size changes.
    void mediaInfoReady(double durationSeconds, std::optional<QSize> pictureSize);
    // A new picture waits in takeFrame.
    void frameReady();

private:
    MediaPlayerHost() = default;
    ~MediaPlayerHost() override;

    void openNow(const QString& strPath);
    void reportInfo();
    void refreshInfo();
    double durationSeconds() const;
    std::optional<QSize> pictureSize() const;
    void keepFrame(const QVideoFrame& frame);

    QMediaPlayer* m_player = nullptr;
    QAudioOutput* m_audio = nullptr;
    QVideoSink* m_sink = nullptr;
    bool m_reported = false;
    std::optional<QSize> m_reportedPicture;
    std::atomic_bool m_released{false};

    QMutex m_frameMutex;
    QVideoFrame m_frame;
    bool m_frameWaiting = false;
};
