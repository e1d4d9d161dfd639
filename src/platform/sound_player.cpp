#include "platform/sound_player.h"

#include "platform/replaceable.h"

#include <QCoreApplication>
#include <QHash>
#include <QFile>
#include <QSoundEffect>
#include <QUrl>

#include <mutex>

namespace platform {
namespace {

// The effects live on the application's thread and are kept, one per sound, so that a sound played
// again starts at once and an effect is never destroyed while it plays.
//
// Qt 6.4 can deadlock when a QSoundEffect is destroyed while its sample cache's loader thread still
// runs (the destructor waits for a thread that only a finished load would stop). So effects are
// never destroyed: the cache has no parent and lives until the process ends, and only files that
// are WAV files get an effect at all, so that no load is left failing.
class EffectCache final : public QObject {
public:
    void play(const QString& path)
    {
        QSoundEffect*& effect = m_effects[path];
        if (!effect) {
            effect = new QSoundEffect(this);
            effect->setSource(path.startsWith(QLatin1Char(':')) ? QUrl(QStringLiteral("qrc") + path)
                                                                : QUrl::fromLocalFile(path));
        }
        effect->play();
    }

private:
    QHash<QString, QSoundEffect*> m_effects;
};

class QtSoundPlayer final : public SoundPlayer {
public:
    void play(const QString& path) override
    {
        QCoreApplication* app = QCoreApplication::instance();
        if (path.isEmpty() || !app || !isPlayableSoundFile(path))
            return;
        EffectCache* cache = nullptr;
        {
            std::lock_guard lock(m_mutex);
            if (!m_cache) {
                m_cache = new EffectCache;
                m_cache->moveToThread(app->thread());
            }
            cache = m_cache;
        }
        QMetaObject::invokeMethod(cache, [cache, path] { cache->play(path); }, Qt::AutoConnection);
    }

private:
    std::mutex m_mutex;
    EffectCache* m_cache = nullptr;  // never deleted, see EffectCache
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
