#pragma once

// The completion sounds: the list the settings offer (index 0 no sound, index 1 the application's own
// sound, then every sound found in the XDG "sounds" folders, sorted), and playing by index or by name.
//
// A sound name is looked up among the application's own sounds (resources/sounds) and in the XDG
// "sounds" folders ($XDG_DATA_HOME/sounds, then each of $XDG_DATA_DIRS), by its relative path without
// extension ("alsa/Front_Center") or with one ("mycomplete.aif" finds the application's "mycomplete").
// A file counts as a sound when it is a WAV file, the one kind the player plays.
//
// Used on the GUI thread. Playing goes through `platform::soundPlayer()`.

#include <QString>
#include <QStringList>

#include <optional>

class APPSound {
public:
    static constexpr qint64 muteSoundIndex = 0;
    static constexpr qint64 defaultSoundIndex = 1;

    // The one instance, made (and its list built) on first use, safely against concurrent first use.
    static APPSound& share();

    QStringList sSoundNames;

    // "" for an index outside the list and for the mute index; "mycomplete.aif" for the default
    // index; otherwise the list entry.
    QString getSoundName(qint64 iAudioIndex) const;
    // Nothing for an index outside the list or the mute index; the default sound for the default index;
    // otherwise the named sound of the entry.
    void playSound(qint64 iNameIndex) const;
    // The named sound; nothing for an empty name or a name that finds no sound.
    void playSound(const QString& strSoundName) const;

    // A name or one of the list's two fixed texts: nothing for "" or the mute text, the default sound
    // for the default text, otherwise the named sound.
    static void playSoundByText(const QString& strSoundName);
    static void playDefaultNotifySound();
    static void playTrashSound();
    static void playMoveCopySound();

    // The named-sound lookup: the path of the sound a name stands for.
    static std::optional<QString> soundFilePath(const QString& strSoundName);
    // The XDG "sounds" folders, the user's first.
    static QStringList soundFolders();

    APPSound(const APPSound&) = delete;
    APPSound& operator=(const APPSound&) = delete;

private:
    APPSound();
    void initData();
};
