#pragma once

#include "model/file_info.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Extracting the items a user chose inside the archive browser: one extract request for the shown
// archive that names the chosen entries, run through the extract job without its notices; then the
// chosen items are moved out of the extraction root straight into the destination under free names,
// the root is removed, the new items are revealed and the extract sound plays.

// The entry list of chosen rows (in outline order): a row inside the most recently kept folder is
// left out, since the folder brings it along. One row gives its path, whatever it is.
void globalAnalyseExtractFileItem(const QList<FileInfoPtr>& sInFiles, QStringList& sOutFiles);

// Moves (or copies) each source into the folder under its first free name, as
// globalGetUsableNameInDirectory gives it ("disk.001 2", "my 2.docs"); nothing is ever replaced. A
// source already in that folder is skipped. Appends one record per item moved or copied. `error` (when
// given) gets 0, or the reason (errno) why the first item that could not go stayed where it was.
void globalMoveOrCopyFileToPath(bool bMoveOperate, const QStringList& sSrcFiles, const QString& strDstPath,
                                QList<FileInfoPtr>& sNewFileInfos, int* error = nullptr);

// Moves the chosen entries out of the extraction root into the destination. With bArchiveHasMultilevelDir
// the root holds the entries at their full paths; otherwise the root is the archive's one top-level
// item and the entries start with its name. Entry paths are confined to the root. Each item takes its
// first free name as globalMoveOrCopyFileToPath gives it. sNewFilePaths gets
// the new paths; an entry that is the root itself is reported as the root. `error` (when given) gets
// 0, or the reason why the first item that could not be moved stayed in the root. `movedAs` (when
// given) gets, for each item moved, its components below the root joined and the path it got.
void MoveExtractChooseFileToStorePath(const QString& strExtractDirPath, bool bArchiveHasMultilevelDir,
                                      const QStringList& sSelectFiles, const QString& strStorePath,
                                      QStringList& sNewFilePaths, int* error = nullptr,
                                      QHash<QString, QString>* movedAs = nullptr);

// What is said when entries asked for are gone from the archive, which changed on disk since it was
// listed: by the archive's name and the entries' paths. The browser says it when it lists the archive
// again, and a drop of rows dragged before the change says it alike.
QString entriesGoneFromArchiveText(const QString& strArchivePath, const QStringList& sEntries);

// The sum of the rows' sizes.
qint64 getChooseFileTotalSize(const QList<FileInfoPtr>& sSelectFiles);

// The file the chosen rows come from: the shown archive, or for a compressed tar the inner tar that
// the browser extracted when it listed it (its rows are that tar's entries). A compressed single file
// that holds no tar has no inner tar and is its own source. Empty without an archive, and when the
// archive changed since its inner tar was unpacked (isInnerTarCurrent).
QString getCurrentRealNeedUncompressArchiveFile(const QString& strShownArchivePath, const QString& strTempTarPath);

// Extracts the chosen rows of the shown archive into the destination (GUI thread). Nothing happens for
// no rows or no destination. `finished` (optional) receives the new paths on the GUI thread once the
// items are in place (empty after a failure). Returns false when another job holds the engine.
// The new items are revealed whatever the settings say (a reveal that fails is told once in the run,
// naming no setting). The one chosen entry that is the archive's one top-level item is extracted in place, under its
// own name: the user's item of that name is moved aside then, and that is told as a whole extraction
// tells it (a notification that carries the extract sound, or the sound and the window).
// The inner tar of a compressed tar that changed since it was unpacked is not read: that is told as a
// failure.
// The links among the chosen items are placed last, each judged where it lands, as a whole extraction
// places its links (see staged_links.h): one that leads out there is left out, and that fails it too.
// An item that cannot be moved out of the extraction root makes it a failure: the root is kept, under
// a visible name beside the destination, and the window says where; no success sound plays.
// A failed extraction (a damaged archive) still moves out what it wrote of the chosen items, each
// under a free name, never over the user's item of that name, and the window says which took one.
// bAnnounce false: the new items are neither revealed nor greeted with the extract sound (a drag out
// extracts into its private folder for the receiver, not for the user to look at), and a failure
// keeps nothing there.
bool uncompressChooseFileFromArchiveTable(const QList<FileInfoPtr>& sSelectFiles, const QString& strStorePath,
                                          const QString& strShownArchivePath, const QString& strTempTarPath,
                                          std::function<void(const QStringList&)> finished = {},
                                          bool bAnnounce = true);
