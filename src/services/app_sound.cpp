/*
 * Builds the list of completion sounds and plays them. share() builds the list once through
 * initData, which walks each XDG sounds folder, keeps every relative stem that soundFilePath
 * resolves, sorts the stems and inserts the localized mute and default texts at their fixed
 * indexes. Lookup in soundOfStem tries the application's resource sound first, then each folder in
 * order, and soundFilePath retries a name without its last extension. Playing by index or by text
 * turns the two fixed entries into silence or the default sound, and hands any other resolved path
 * to platform::soundPlayer().
 */
#include "services/app_sound.h"

#include "model/strings.h"
#include "platform/sound_player.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace {

// These names carry ".aif", so they resolve only once the extension is stripped: "mycomplete.aif"
// gives the stem "mycomplete", then ":/sounds/mycomplete.wav".
const QString kDefaultSoundName = QStringLiteral("mycomplete.aif");
const QString kTrashSoundName = QStringLiteral("mytrash.aif");
const QString kMoveCopySoundName = QStringLiteral("mymount.aif");
const QString kOwnSoundsPrefix = QStringLiteral(":/sounds/");
const QString kSoundExtension = QStringLiteral(".wav");

// The sound of one stem (a relative path without extension), own sounds first.
std::optional<QString> soundOfStem(const QString& stem)
{
    // Names stay inside the sound folders.
    if (stem.isEmpty() || stem.startsWith(QLatin1Char('/')) ||
        stem.split(QLatin1Char('/')).contains(QStringLiteral("..")))
        return std::nullopt;
    const QString own = kOwnSoundsPrefix + stem + kSoundExtension;
    if (QFile::exists(own))
        return own;
    for (const QString& folder : APPSound::soundFolders()) {
        const QString candidate = folder + QLatin1Char('/') + stem + kSoundExtension;
        // The first folder that holds a playable file of that stem wins, so the user's folder
        // shadows the system ones.
        if (QFileInfo(candidate).isFile() && platform::isPlayableSoundFile(candidate))
            return candidate;
    }
    return std::nullopt;
}

// The name's last component without its last extension: "sub/Basso.aiff" gives "sub/Basso".
QString withoutLastExtension(const QString& relativePath)
{
    const qsizetype slash = relativePath.lastIndexOf(QLatin1Char('/'));
    const QString fileName = relativePath.mid(slash + 1);
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // With no dot, or only a leading one as in ".hidden" (dot 0), the path is returned unchanged.
    if (dot <= 0)
        return relativePath;
    // With no slash, slash is -1, so left(0) is empty and "Basso.aiff" gives "Basso".
    return relativePath.left(slash + 1) + fileName.left(dot);
}

}  // namespace

APPSound& APPSound::share()
{
    static APPSound instance;
    return instance;
}

APPSound::APPSound()
{
    initData();
}

QStringList APPSound::soundFolders()
{
    QStringList folders;
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString folder = QDir(data).filePath(QStringLiteral("sounds"));
        // A location listed twice adds its folder once, keeping the first position.
        if (!folders.contains(folder))
            folders.append(folder);
    }
    return folders;
}

std::optional<QString> APPSound::soundFilePath(const QString& strSoundName)
{
    if (strSoundName.isEmpty())
        return std::nullopt;
    if (std::optional<QString> path = soundOfStem(strSoundName))
        return path;
    const QString stem = withoutLastExtension(strSoundName);
    // The retry runs only when stripping changed the name, so "Basso" is not looked up twice.
    return stem != strSoundName ? soundOfStem(stem) : std::nullopt;
}

void APPSound::initData()
{
    sSoundNames.clear();
    for (const QString& folder : soundFolders()) {
        const QDir root(folder);
        // Links to folders are not followed: a link loop must not hang the start.
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            // A file's stem is listed only if a sound resolves for it: "alsa/Front_Center.wav"
            // gives "alsa/Front_Center", which is found.
            const QString candidate = withoutLastExtension(root.relativeFilePath(it.next()));
            if (soundFilePath(candidate))
                sSoundNames.append(candidate);
        }
    }
    // The order is by UTF-16 code units, so upper-case names come before lower-case ones.
    std::sort(sSoundNames.begin(), sSoundNames.end(),
              [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseSensitive) < 0; });
    // Mute goes in at 0 first and default at 1 after it; in the other order the default text would
    // be pushed to index 0.
    sSoundNames.insert(muteSoundIndex, localizedString(QStringLiteral("msg.mute")));
    sSoundNames.insert(defaultSoundIndex, localizedString(QStringLiteral("msg.default")));
}

QString APPSound::getSoundName(qint64 iAudioIndex) const
{
    if (iAudioIndex < 0 || iAudioIndex >= sSoundNames.size() || iAudioIndex == muteSoundIndex)
        return {};
    if (iAudioIndex == defaultSoundIndex)
        return kDefaultSoundName;
    return sSoundNames.at(iAudioIndex);
}

void APPSound::playSound(qint64 iNameIndex) const
{
    if (iNameIndex < 0 || iNameIndex >= sSoundNames.size() || iNameIndex == muteSoundIndex)
        return;
    if (iNameIndex == defaultSoundIndex) {
        playDefaultNotifySound();
        return;
    }
    // List entries are stems, resolved again through soundFilePath each time they are played.
    playSound(sSoundNames.at(iNameIndex));
}

void APPSound::playSound(const QString& strSoundName) const
{
    if (const std::optional<QString> path = soundFilePath(strSoundName))
        platform::soundPlayer().play(*path);
}

void APPSound::playSoundByText(const QString& strSoundName)
{
    if (strSoundName.isEmpty())
        return;
    const APPSound& sound = share();
    // share() builds the list if needed; a name equal to a fixed text is taken as that entry, not
    // looked up as a file.
    if (strSoundName.localeAwareCompare(sound.sSoundNames.at(muteSoundIndex)) == 0)
        return;
    if (strSoundName.localeAwareCompare(sound.sSoundNames.at(defaultSoundIndex)) == 0) {
        playDefaultNotifySound();
        return;
    }
    sound.playSound(strSoundName);
}

void APPSound::playDefaultNotifySound()
{
    // The default name differs from both fixed texts, so it falls through to the file lookup of
    // "mycomplete".
    playSoundByText(kDefaultSoundName);
}

void APPSound::playTrashSound()
{
    playSoundByText(kTrashSoundName);
}

void APPSound::playMoveCopySound()
{
    playSoundByText(kMoveCopySoundName);
}
