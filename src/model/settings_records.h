#pragma once

#include "model/compress_format.h"
#include "model/compress_model.h"
#include "model/settings_enums.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

// The settings groups. Every record is a plain value: taking a group out of _G_ gives an
// independent copy. Fields are in their declaration order, so designated initialisers can give
// any subset and leave the rest at their defaults.

// Index of the silent entry and of the application's own sound in the completion-sound list.
inline constexpr qint64 kMuteSoundIndex = 0;
inline constexpr qint64 kDefaultSoundIndex = 1;

struct GeneralConfig {
    bool bSuccessNotify = true;
    bool bFailNotify = true;
    bool bShowStatusBar = false;
    bool bRunAtStartup = false;
    bool bMiniAtRun = false;
    // A new archive made from one local file is named after the file without its extension.
    bool bSaveIgnoreExtension = true;
    bool operator==(const GeneralConfig&) const = default;
};

// One direction of drag and drop.
struct DragWayConfig {
    ArchiveFileDragWay iArchiveDragWay = ArchiveFileDragWay::uncompressOnly;
    NorArchiveFileDragWay iNorArchiveDragWay = NorArchiveFileDragWay::compress;
    NorArchiveFileDragWay iMixFileDragWay = NorArchiveFileDragWay::copy;
    bool operator==(const DragWayConfig&) const = default;
};

struct DragDropConfig {
    DragWayConfig sAppToOutside;  // drags out of the application
    DragWayConfig sOutsideToApp;  // drops from outside into the application
    bool operator==(const DragDropConfig&) const = default;
};

// Packaging: archiving without compression; only tar, zip and 7z are used.
struct PackageConfig {
    CompressFormat iFormat = CompressFormat::zip;
    SaveWay iSaveWay = SaveWay::sameToSource;
    QString strSavePath;  // used when iSaveWay is custom
    qint64 iAudioIndex = kDefaultSoundIndex;
    bool bDeleteSource = false;
    bool bShowInFinder = true;  // reveal the result in the file manager
    // The list entry at iAudioIndex when it is a found sound (empty for mute and default): the
    // list is rebuilt from the sound folders at each start, so the index alone can come to name
    // another sound.
    QString strAudioName{};
    bool operator==(const PackageConfig&) const = default;
};

struct CompressConfig {
    CompressFormat iFormat = CompressFormat::zip;
    CompressModel iModel = CompressModel::normal;
    SaveWay iSaveWay = SaveWay::sameToSource;
    QString strSavePath;
    qint64 iAudioIndex = kDefaultSoundIndex;
    bool bDeleteSource = false;
    bool bShowInFinder = true;
    QString strAudioName{};  // as in PackageConfig
    bool operator==(const CompressConfig&) const = default;
};

// Extraction; it has no format and no level.
struct UncompressConfig {
    SaveWay iSaveWay = SaveWay::sameToSource;
    QString strSavePath;
    qint64 iAudioIndex = kDefaultSoundIndex;
    bool bDeleteSource = false;
    bool bShowInFinder = true;
    QString strAudioName{};  // as in PackageConfig
    bool operator==(const UncompressConfig&) const = default;
};

// The folders the user chose last.
struct UserLastSelect {
    QString strCompressStorePath;
    QString strUncompressStorePath;
    QString strPackageStorePath;
    QString strImageStorePath;  // loaded, never saved
    bool operator==(const UserLastSelect&) const = default;
};

struct GlobalConfig {
    GeneralConfig sGeneralConfig;
    DragDropConfig sDragDropConfig;
    PackageConfig sPackageConfig;
    CompressConfig sCompressConfig;
    UncompressConfig sUncompressConfig;
    UserLastSelect sUserLastSelect;
    bool operator==(const GlobalConfig&) const = default;
};

// Declared beside its key; folder grants actually live in the grant store of the services.
struct FileAccessConfig {
    QStringList sAccessPaths;
};

inline constexpr quint64 KSize = 1024;
inline constexpr quint64 MSize = 1024 * KSize;
inline constexpr quint64 GSize = 1024 * MSize;

// The settings of this run. Created at the first use with every group at its defaults, loaded
// once at start-up (initConfig). Read and written on the GUI thread only: a job takes the copies
// it needs into its request before it leaves the GUI thread.
GlobalConfig& globalConfig();
inline GlobalConfig& _G_ = globalConfig();
