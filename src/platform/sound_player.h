#pragma once

#include <QString>

namespace platform {

// Plays short WAV sounds. The default plays through Qt Multimedia; tests install their own.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;

    // Starts playing the WAV file at a local path or Qt resource path (":/sounds/…") once and
    // returns at once. Without an audio device, or for a file that cannot be played, nothing plays
    // and nothing is reported. Any thread may call it.
    virtual void play(const QString& path) = 0;
};

// True for a WAV file (local path or Qt resource path): the one kind of sound the player plays.
bool isPlayableSoundFile(const QString& path);

// The player in use.
SoundPlayer& soundPlayer();

// Installs a replacement (tests); nullptr restores the Qt Multimedia player. The caller keeps
// ownership and must keep the replacement alive while it is installed.
void setSoundPlayer(SoundPlayer* replacement);

}  // namespace platform
