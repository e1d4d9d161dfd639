#pragma once

// The texts of the preview's more-information line (a folder's total size, a medium's picture size and
// length, a picture's size, colour model and profile). Pure functions; the slow ones (folder walk) take a
// cancel flag and run on a worker.

#include "model/file_info.h"
#include "model/tree_item.h"
#include "preview/dynamic_image.h"

#include <QSize>
#include <QString>
#include <QVariant>

#include <atomic>
#include <optional>

// "HH:MM:SS" with hours not limited to two digits; "00:00:00" for 0 or less.
QString convertSecondsToString(qint64 iSeconds);

// A medium's line: "WxH | " before the length when it has a picture. A length that is not a finite
// number of seconds, or is negative, shows as "00:00:00"; fractions of a second are dropped.
QString mediaInfoLine(double durationSeconds, std::optional<QSize> pictureSize);

// A video's picture as it is shown: the stored size with its sides swapped when the stream's
// orientation turns it a quarter (90 or 270 degrees, any multiple of 360 added, either sign).
QSize shownPictureSize(QSize storedSize, int orientationDegrees);
// A medium's orientation value in degrees: a number, or the player's text form ("rotate-90",
// "flip-rotate-270"); 0 when it says nothing usable.
int orientationDegrees(const QVariant& orientation);

// A picture's line: "WxH | " when both sides are above 0, the colour model and the profile each followed
// by " | " when not empty, then the file's size when it is above 0.
QString imageInfoLine(const ImageAttribute& attribute, qint64 fileSize);

// Total size of every file below a local folder, hidden ones included, links counted as themselves,
// folders' own sizes not counted, at any depth. Entries that cannot be read count 0. Gives up (returning
// what it has) as soon as `cancel` is set.
qint64 calculateSizeForLocalDirectory(const QString& strDirPath, const std::atomic_bool* cancel = nullptr);

// Total of the recorded sizes below an archive folder's item; an item without children gives its own size.
qint64 calculateSizeForArchiveDirectory(const TreeItemPtr& sArchiveItem);
