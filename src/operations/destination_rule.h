#pragma once

#include "model/app_result_code.h"

#include <QHash>
#include <QString>
#include <QStringList>

class CheckArchiveFile;
struct UncompressFileInfo;

// Where one archive's extraction goes, as the destination rule fixed it from the content check.
//
// Every extraction goes into a private staging folder that the job creates inside the destination
// (noted for the next start, which removes it should the run end first), and is then published. An
// archive with several top-level items gets a folder of its own: the staging folder, renamed to the
// archive's free name. Of any other archive the one top-level item is published under its own name (a
// namesake of the user's is moved aside then, so a cancelled extraction leaves it where it was; after
// a failed one it stays and the item takes a free name), anything else beside it (a hidden top-level
// file) under a free name. So the engine, which
// replaces files of the same name, never writes over an item of the user's, and nothing partial ever
// stands under a final name.
struct DestinationPlan {
    QString strExtractInto;  // the folder handed to the engine
    QString strStaging;      // the staging folder, or empty when the engine writes in place
    QString strStorePath;    // where staged items are published
    QString strTopName;      // the one top-level item, published as the extraction root (may be empty)
    // Several top-level items: the staging folder is published whole as the archive's own folder, under
    // the first free form of this name.
    QString strFolderName;
    // Publishing first moves the user's item of the top-level name aside (an inner tar, which is
    // unpacked next, takes a free name instead).
    bool bFreeTopName = false;
    // Extraction of chosen items: the staging folder itself is the root, handed over with the chosen
    // entries at their full paths for the caller to move out.
    bool bKeepStaging = false;
    QString strRootPath;
    // The root holds the entries at their full paths: a multi-level archive's own folder, or the
    // staging folder of chosen items.
    bool bMultilevel = false;
    QStringList createdPaths;  // what the rule created: the staging folder
    QString strArchivePath;  // the archive, which names the folder that keeps what was not published
    // Each staged top-level name that was published, and the path it got.
    QHash<QString, QString> publishedAs;
    // After a failed publication: the folder that now holds what was not moved, and why it was not.
    QString strKeptPath;
    int iKeptError = 0;
    // Where the user's item of the top-level name went when it was moved aside; empty when none was.
    QString strNamesakeMovedTo;
    // The extraction failed (see keepFailedExtractionBeside).
    bool bFailed = false;
};

// A failed extraction still keeps what the engine could write, but its output never takes the name of
// an item of the user's: the user's item stays where it is, under its name, and what was kept goes
// under the first free name beside it ("cut 2.bin", "tree 2"). Called before publishing.
void keepFailedExtractionBeside(DestinationPlan& plan);

// Publishes what the engine wrote into the staging folder (see DestinationPlan): moves every staged
// item into the store folder, never over anything, and removes the staging folder. Returns false when
// the namesake of the top-level item could not be moved aside (nothing is published then) or an item
// could not be moved. What was extracted is never deleted then: the staging folder, with what is left
// in it, is put in sight (keepInSight), and strKeptPath and iKeptError say where and why.
// `published` receives the new paths; the plan's root becomes the path the top-level item got.
bool publishStagedItems(DestinationPlan& plan, QStringList& published);

// Renames a hidden staging folder whose items could not all be moved out to a visible free name in
// the destination, named after the archive ("photos (not moved)"). The new path; the folder's own path
// when even that rename fails.
QString keepInSight(const QString& staging, const QString& destination, const QString& archivePath);

// After a failed publication, what the extraction's failure says besides: into which folder the items
// could not be moved, why, and where they are kept. Empty when nothing was kept.
QString keptItemsText(const DestinationPlan& plan);
QString keptItemsText(const QString& destination, int error, const QString& keptPath);

// What the notice of an extraction says of the user's item of the top-level name, once published:
// after a success, that it was moved aside ("The existing “proj” was kept as “proj 2”."), or, for the
// archive's own folder, that it was left as it was and the result took a free name beside it; after a
// failure, that it was left as it was and where what was kept of the archive went instead. Empty when
// nothing of the user's was in the way.
QString namesakeNote(const DestinationPlan& plan);
// The failure's part of it, for one item of the archive kept under a free name beside the user's.
QString keptBesideNamesakeNote(const QString& name, const QString& keptAs);
// After a success whose item took a free name beside the user's item of its name `name` (which stays
// as it was): where the archive's is. Empty when the result has that name.
QString besideNamesakeNote(const QString& name, const QString& resultPath);

// Moves an item into a folder under `name` or, when that is taken, the first free numbered form of it
// (files keep their extension: "a.txt" -> "a 2.txt"). Never replaces anything. The new path, or empty
// with the reason in `error` (when given).
QString moveToFreeName(const QString& sourcePath, const QString& folder, const QString& name, int* error = nullptr);

// The destination rule (engine worker only): lists the archive through the check, then fixes the plan
// and records the root in the check. May replace the request's strStorePath (the new folder of a
// multi-level archive); moves nothing.
// SUCCESS; E_USER_CANCEL when the user cancelled the job or the password window (nothing was created
// then); E_NOT_ARCHIVE when the file is no archive; E_FAILED when the listing failed or a folder
// could not be made.
// `strNamedAfter`: the archive whose name the folder of a multi-level archive takes, when it is not the
// request's own. The inner tar of a compressed tar lies under a free name beside the user's items
// ("x 2.tar" beside the user's "x.tar"); its folder is named after "x.tar.gz", as "x", not "x 2".
AppResultCode checkArchiveFileContent(CheckArchiveFile& sCheckArchiveFile, UncompressFileInfo& sArchiveFile,
                                      DestinationPlan& plan, const QString& strNamedAfter = QString());
