#pragma once

// Frame tables read from a file's structure alone, without decoding a picture: how many frames a GIF or
// a WebP holds and how long each is shown. Both readers walk the file block by block, so a file of any
// size costs only its headers in memory.

#include <QList>
#include <QString>

#include <optional>

// A frame that states no display time, or a time of zero, is shown this long, as browsers do.
inline constexpr double kDefaultFrameDelay = 0.1;

// Every image of a GIF, in order, with the delay of the graphic control block just before it (a delay
// belongs to one frame only). No value when the file is not a GIF; a file cut short gives the frames
// whose descriptors are whole.
std::optional<QList<double>> readGifFrameDelays(const QString& path);

// Every frame of a WebP: the durations of an animation's frames, or one frame for a still picture. No
// value when the file is not a WebP.
std::optional<QList<double>> readWebPFrameDelays(const QString& path);
