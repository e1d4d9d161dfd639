#pragma once

#include "model/compress_format.h"
#include "model/compress_model.h"
#include "model/settings_enums.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Requests to the operations manager. Both are plain values: a caller makes one with the
// defaults, sets the fields it needs and hands a copy over; the job keeps its own copy.

// A compress (bIsCompress) or package request.
struct CompressFileInfo {
    bool bIsCompress = true;
    QStringList sSourcePaths;  // absolute paths, in the order given
    bool bSingleFile = true;   // one archive for all sources, else one per source
    SaveWay iStoreWay = SaveWay::sameToSource;
    QString strStorePath;      // used unless iStoreWay is sameToSource
    QString strStoreName;      // file name of the single archive, extension included
    CompressFormat iFormat = CompressFormat::zip;
    CompressModel iModel = CompressModel::normal;  // not used for tar
    bool bSupportVolume = false;
    quint64 dwVolumeSize = 0;  // a count of iVolumeUnit
    quint64 iVolumeUnit = 0;   // 0 kilobytes, 1 megabytes, 2 gigabytes; others count as kilobytes
    bool bSupportPassword = false;
    QString strPassword;
    bool bEncryptFileName = false;  // effective only with a password and the 7z format
    // false: a written archive is neither announced nor revealed (a scratch copy that a drag hands to
    // its receiver); a failure is still told.
    bool bEnableNotify = true;
    // An archive the program makes for itself in its scratch space (a drag's, for its receiver): held to
    // the room there and watched while it is written, its temporary tar too (scratch_room.h); one that
    // found no room is told so, by its name, not as a failure. Negative for the user's own archives;
    // else the bytes needed beside the margin, 0 when not known before it is written.
    qint64 dwScratchBytes = -1;
};

// An extract, list or test request.
struct UncompressFileInfo {
    QString strArchiveFilePath;
    QString strStorePath;  // destination of an extraction; the content check may replace it
    bool bNeedPassword = false;
    QString strPassword;
    bool bEnableNotify = true;
    // false: an archive with several top-level items goes into a new, freely named folder
    // under strStorePath; true: the archive's folder name is appended to strStorePath as is.
    bool bFixStoreName = false;
    QStringList sSpecifyFiles;  // entries to extract; empty means the whole archive
    // A copy the program makes for itself in its scratch space (a preview's, an open's, a drag's
    // staging): checked against the room and watched while it is written (scratch_room.h). Negative
    // for the user's own extraction, which is not; else the bytes the archive records for the chosen
    // entries, 0 when they are not known (a whole archive's are read from its listing).
    qint64 dwScratchBytes = -1;
    // A copy the window makes to show or hand out the chosen entries (the preview, an open, Quick Look,
    // Share, the image hand-off): whole or nothing. An extraction that does not succeed, for whatever
    // reason, keeps nothing of them, so that no part of an entry is ever taken for the entry.
    bool bViewingCopy = false;
};

enum class UncompressOperate : qint64 { extractFile = 0 };

// The unit letter of the engine's volume switch: "m" for 1, "g" for 2, "k" for anything else.
QString getVolumeUnitName(quint64 iUnit);
