#pragma once

// Reads a few small entries of an archive into memory with the engine: the archive is listed, the
// caller picks entries from the listing, and only those are extracted, into a private scratch folder
// that is emptied again before the call returns. The listed sizes of the picked entries together, and
// each file the engine wrote, must stay within a limit, so a container that inflates to gigabytes is
// refused instead of filling memory or the disk.

#include "model/app_result_code.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

struct EntryReading {
    AppResultCode iResultCode = AppResultCode::E_FAILED;
    bool bTooLarge = false;               // the picked entries pass the limit: nothing was extracted
    QMap<QString, QByteArray> sEntries;   // by entry path, the picked entries that were read
};

// The entry paths of files in the listing to the ones to read, in any order.
using EntryPicker = std::function<QStringList(const QStringList& filePaths)>;

// Engine worker only (inside a job). `strScratchFolder` is removed and made again, and removed at the
// end. An archive that asks for a password is not opened: its code is E_PASSWORD.
EntryReading readArchiveEntries(const QString& strArchivePath, const EntryPicker& pick, qint64 dwLimit,
                                const QString& strScratchFolder);
