#include "platform/sound_player.h"

#include "platform/replaceable.h"
#include "platform/wave_sound.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QMediaDevices>
#include <QPointer>

namespace platform {
namespace {

// Sound files larger than this are not cues; they are not read.
constexpr qint64 kMaxSoundFileSize = 32 * 1024 * 1024;

std::optional<WaveSound> readSoundFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxSoundFileSize)
        return std::nullopt;
    return readWaveSound(file.readAll());
}

// Qt's audio back end tells standard error why there is no sound server ("PulseAudioService:
// pa_context_connect() failed"): a cue that cannot play is no news for the terminal Brambole was
// started from. While a thread holds this, Qt's messages on that thread are dropped; other threads'
// go on as before.
class QuietQtMessages {
public:
    QuietQtMessages()
    {
        // Put in place once, for the rest of the run.
        static const bool installed = [] {
            s_previous = qInstallMessageHandler(dropWhileQuiet);
            return true;
        }();
        Q_UNUSED(installed);
        t_quiet = true;
    }
    ~QuietQtMessages() { t_quiet = false; }
    QuietQtMessages(const QuietQtMessages&) = delete;
    QuietQtMessages& operator=(const QuietQtMessages&) = delete;

private:
    static void dropWhileQuiet(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (t_quiet && type != QtFatalMsg)
            return;
        if (s_previous)
            s_previous(type, context, message);
    }

    static inline thread_local bool t_quiet = false;
    static inline QtMessageHandler s_previous = nullptr;
};

// The sounds that play now, on the application's thread. Each plays through its own audio sink,
// which goes when the sound has played.
//
// Sounds go straight to an audio sink, never through QSoundEffect: its shared sample cache waits at
// process exit for a loader thread that waits for the cache, so a process that ended while a sound
// loaded never ended.
class PlayingSounds final : public QObject {
public:
    explicit PlayingSounds(QObject* parent) : QObject(parent) {}

    void play(const WaveSound& sound)
    {
        const QuietQtMessages quiet;
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull() || !device.isFormatSupported(sound.format))
            return;

        auto* buffer = new QBuffer(this);
        buffer->setData(sound.samples);
        buffer->open(QIODevice::ReadOnly);
        auto* sink = new QAudioSink(device, sound.format, buffer);
        connect(sink, &QAudioSink::stateChanged, buffer, [sink, buffer](QAudio::State state) {
            if (state == QAudio::IdleState || state == QAudio::StoppedState)
                finish(sink, buffer);
        });
        sink->start(buffer);
        if (sink->error() != QAudio::NoError)
            finish(sink, buffer);
    }

private:
    static void finish(QAudioSink* sink, QBuffer* buffer)
    {
        QObject::disconnect(sink, nullptr, buffer, nullptr);
        sink->stop();
        buffer->deleteLater();  // the sink goes with it
    }
};

class QtSoundPlayer final : public SoundPlayer {
public:
    void play(const QString& path) override
    {
        QCoreApplication* app = QCoreApplication::instance();
        if (path.isEmpty() || !app)
            return;
        // The file is read on the caller's thread; only the playing is the application thread's.
        std::optional<WaveSound> sound = readSoundFile(path);
        if (!sound)
            return;
        QMetaObject::invokeMethod(app, [this, app, sound = std::move(*sound)] {
            // Owned by the application, so sounds still playing stop when it ends.
            if (!m_sounds)
                m_sounds = new PlayingSounds(app);
            m_sounds->play(sound);
        }, Qt::AutoConnection);
    }

private:
    QPointer<PlayingSounds> m_sounds;  // used on the application's thread only
};

QtSoundPlayer g_qtSoundPlayer;
Replaceable<SoundPlayer> g_soundPlayer{g_qtSoundPlayer};

}  // namespace

bool isPlayableSoundFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(12);
    return head.size() == 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WAVE";
}

SoundPlayer& soundPlayer()
{
    return g_soundPlayer.get();
}

void setSoundPlayer(SoundPlayer* replacement)
{
    g_soundPlayer.replace(replacement);
}

}  // namespace platform
