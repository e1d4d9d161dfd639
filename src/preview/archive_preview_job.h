#pragma once

#include "model/zip_tree.h"
#include "operations/archive_identity.h"
#include "operations/engine_problems.h"

#include <QString>

#include <functional>

// Lists a local archive for the preview pane's table, as a job of the operations manager.
//
// The entries go into a tree of the job's own, which the GUI thread receives only when the job has
// ended; a listing that did not succeed hands over no rows. A compressed single file (".gz", ".xz",
// ".bz2", ".lz", ...) is listed as the archive browser lists it (see inner_tar_listing.h): its one
// entry, unless that entry is a tar that lists, which is unpacked into the preview's own scratch
// folder (after a free-space check, under a sheet with Cancel). The scratch folder is emptied again
// before the job ends.

enum class ArchivePreviewStatus {
    ok,
    unreadable,     // damaged, missing, a folder, or its inner tar could not be unpacked or read
    notArchive,     // the engine found no archive in it
    passwordDeclined,  // the user dismissed the password window, or it was not to be put up
    wrongPassword,     // the same password was refused the same way twice
    cancelled,         // the sheet's Cancel stopped the unpacking
    noSpace,        // too little free space to unpack the inner tar
    busy,           // another job held the engine: nothing was listed
};

// A new, empty tree of the given type for a listing of the preview's table.
ZipTreePtr createNewTableTree(TreeType iTreeType);

struct ArchivePreviewOutcome {
    ArchivePreviewStatus iStatus = ArchivePreviewStatus::unreadable;
    // The rows; empty unless the status is `ok`. Never null.
    ZipTreePtr sTree = createNewTableTree(TreeType::LocalArchiveFile);
    // The archive as it stood before it was read, with every file the engine opened for it (the parts
    // of a split zip or a RAR set): what the rows are of.
    ArchiveIdentity sIdentity;
    // A volume of the set that is there and could not be opened, when that is why nothing was listed.
    UnreadableVolume sUnreadableVolume;
    // What the engine said failed, when the archive could not be read.
    ItemProblems sProblems;
};

// Where a preview listing may unpack, and how much room there is (tests replace both).
struct ArchivePreviewScratch {
    // The folder the inner tar goes into; removed and made again for each unpacking, empty afterwards.
    QString strFolder;
    // Free bytes on the file system that holds a path; negative when unknown. Empty: the file system is
    // asked (stream_unpacking.h).
    std::function<qint64(const QString& strPath)> freeBytes;
};

// The preview's scratch folder under the application's private temporary folder; its free space is the
// file system's own.
ArchivePreviewScratch defaultArchivePreviewScratch();

// The whole listing, on the engine worker inside a job. A password remembered for the archive is tried
// first; a missing or wrong one is asked for through the password prompt, again after each wrong one,
// until the right one or the window's Cancel. Without bAskPassword no window is put up: a listing that
// needs a password ends as `passwordDeclined`. `strFilePath` is the file to open (the first volume of a
// set).
ArchivePreviewOutcome listArchiveForPreview(const QString& strFilePath, const ArchivePreviewScratch& scratch,
                                            bool bAskPassword = true);

// Starts the job for the chosen path (the sheet is titled with its name; a volume set is opened at its
// first volume). `done` runs once on the GUI thread when it ends. Returns false, without starting or
// calling `done`, while another job holds the engine.
bool startArchivePreviewJob(const QString& strChosenPath, const ArchivePreviewScratch& scratch, bool bAskPassword,
                            std::function<void(ArchivePreviewOutcome)> done);

// Whether a preview listing holds the engine now.
bool isArchivePreviewJobRunning();

// Makes way for an archive the user opens: while a preview listing holds the engine it is cancelled (it
// ends as `cancelled`) and `whenFree` runs on the GUI thread once the engine is free again; true then.
// False, and `whenFree` is dropped, when no preview listing runs.
bool stopArchivePreviewJob(std::function<void()> whenFree);
