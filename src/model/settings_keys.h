/*
 * Names the group and entry keys that the loading and saving code both use, so the two sides
 * address the same stored maps.
 */
#pragma once

#include <QString>

// Keys of the settings store. `groupkey` names a group's map; the other members name the
// entries inside it. These texts are the stored form and never change (the member
// `deletsource` stores "deletesource").

struct UserWorkspaceDirKey {
    // Holds a list of folder paths directly, not a map.
    static inline const QString groupkey = QStringLiteral("workspacedir");
};

// Entries are booleans; the loader reads each with its own fallback but always turns failNotify on
// afterwards, whatever is stored.
struct UserGeneralConfigKey {
    static inline const QString groupkey = QStringLiteral("general");
    static inline const QString successNotify = QStringLiteral("successNotify");
    static inline const QString failNotify = QStringLiteral("failNotify");
    static inline const QString showStatusbar = QStringLiteral("showStatusbar");
    static inline const QString runAtStartup = QStringLiteral("runAtStartup");
    static inline const QString miniAtRun = QStringLiteral("miniAtRun");
    static inline const QString saveIgnoreExtension = QStringLiteral("saveIgnoreExtension");
};

// Each entry holds a drag choice as its raw value; the Mix entries hold NorArchiveFileDragWay
// values, like the NorArchive ones.
struct UserDragDropConfigKey {
    static inline const QString groupkey = QStringLiteral("dragDrop");
    static inline const QString AppToOutsideArchiveFileDragWay = QStringLiteral("AppToOutsideArchiveFileDragWay");
    static inline const QString AppToOutsideNorArchiveFileDragWay =
        QStringLiteral("AppToOutsideNorArchiveFileDragWay");
    static inline const QString AppToOutsideMixFileDragWay = QStringLiteral("AppToOutsideMixFileDragWay");
    static inline const QString OutsideToAppArchiveFileDragWay = QStringLiteral("OutsideToAppArchiveFileDragWay");
    static inline const QString OutsideToAppNorArchiveFileDragWay =
        QStringLiteral("OutsideToAppNorArchiveFileDragWay");
    static inline const QString OutsideToAppMixFileDragWay = QStringLiteral("OutsideToAppMixFileDragWay");
};

// Entries shared by the three groups that say where a result goes.
struct UserSaveGroupKeys {
    // Inherited by the three save groups, so each group's own map holds these same entry names
    // without clashing.
    static inline const QString saveway = QStringLiteral("saveway");
    static inline const QString savepath = QStringLiteral("savepath");
    // When the sound list is known at load, audioname is looked up and overrides audioindex.
    static inline const QString audioindex = QStringLiteral("audioindex");
    static inline const QString audioname = QStringLiteral("audioname");
    static inline const QString deletsource = QStringLiteral("deletesource");
    static inline const QString showinfinder = QStringLiteral("showinfinder");
};

struct UserPackageConfigKey : UserSaveGroupKeys {
    static inline const QString groupkey = QStringLiteral("package");
    // The stored format is reset to zip on load unless it is tar, zip or 7z.
    static inline const QString format = QStringLiteral("format");
};

struct UserCompressConfigKey : UserSaveGroupKeys {
    static inline const QString groupkey = QStringLiteral("compress");
    // Package and compress both use "format", each inside its own group map.
    static inline const QString format = QStringLiteral("format");
    static inline const QString model = QStringLiteral("model");
};

struct UserUncompressConfigKey : UserSaveGroupKeys {
    // Adds no entries of its own beyond the shared ones.
    static inline const QString groupkey = QStringLiteral("uncompress");
};

// All four entries are read as text; saving rewrites the map with three of them, so a stored
// imageStorePath is dropped at the next save.
struct UserLastSelectKey {
    static inline const QString groupkey = QStringLiteral("UserLastSelect");
    static inline const QString compressStorePath = QStringLiteral("compressStorePath");
    static inline const QString uncompressStorePath = QStringLiteral("uncompressStorePath");
    static inline const QString packageStorePath = QStringLiteral("packageStorePath");
    static inline const QString imageStorePath = QStringLiteral("imageStorePath");
};

struct FileAccessConfigKey {
    static inline const QString groupkey = QStringLiteral("FileAccessConfig");
    static inline const QString accessPaths = QStringLiteral("accessPaths");
};
