#pragma once

#include <QAudioFormat>
#include <QByteArray>

#include <optional>

namespace platform {

// The samples of a WAV file and the format to play them in.
struct WaveSound {
    QAudioFormat format;
    QByteArray samples;  // whole frames only
};

// Reads a RIFF WAVE file's bytes: integer PCM of 8, 16 or 32 bits and 32-bit float, plain or in the
// extensible layout, one to eight channels. Anything else, or a file whose chunks do not hold
// together, gives nothing. A data chunk whose stated size runs past the end (as streaming writers
// leave it) is cut to the bytes that are there.
std::optional<WaveSound> readWaveSound(const QByteArray& bytes);

}  // namespace platform
