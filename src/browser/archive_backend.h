#pragma once

#include "model/app_result_code.h"
#include "model/item_problems.h"
#include "model/operation_requests.h"
#include "model/zip_tree.h"
#include "operations/archive_identity.h"
#include "operations/archive_open_failure.h"

#include <QString>

#include <functional>
#include <memory>

// What the archive pane asks of the operations layer. The pane never runs the engine itself: listing
// and extraction are jobs of the operations manager, which run on its worker and finish on the GUI
// thread. Tests install fakes.
struct ArchiveListing {
    bool bSuccess = false;
    // A tree filled on the worker; the pane swaps it in on the GUI thread. Never null.
    ZipTreePtr sTree = std::make_shared<ZipTree>();
    // The inner tar that a compressed tar was unpacked into; empty for other archives.
    QString strTempTarPath;
    // The archive as it stood before it was read: the rows, and every copy made for them, are of it.
    ArchiveIdentity sIdentity;
};

// What an extraction of entries came to.
struct EntryExtraction {
    AppResultCode iResultCode = AppResultCode::E_FAILED;
    // The folder under which the entries were written at their archive paths; empty after a failure.
    QString strStorePath;
    // What failed, in the engine's words (an entry's CRC, the archive's data), and what the job says
    // besides (a password refused twice).
    ItemProblems sProblems;
    QString strNote;
};

class BrowserArchiveBackend {
public:
    virtual ~BrowserArchiveBackend() = default;

    virtual bool isArchiveFilePackage(const QString& strFilePath) const = 0;
    virtual bool isTarCompressFilePackage(const QString& strFilePath) const = 0;
    // The path to open for an archive: the first volume of a complete volume set, the path itself for
    // any other archive, empty for a path that is no archive.
    virtual QString initialVolumeFile(const QString& strFilePath) const = 0;

    // Lists the archive off the GUI thread under a sheet titled strSheetTitle; `done` runs once on the GUI
    // thread. False (and no call of `done`) when the operations manager is busy.
    virtual bool listArchive(const QString& strArchivePath, const QString& strSheetTitle,
                             std::function<void(ArchiveListing)> done) = 0;

    // Extracts the request's entries; `done` runs once on the GUI thread with the outcome (E_HDD_FULL:
    // the copies found no room). False when refused (the operations manager says why).
    virtual bool extractEntries(const UncompressFileInfo& request,
                                std::function<void(const EntryExtraction& outcome)> done) = 0;

    // The pane no longer shows the archive it showed: whatever was kept open to read it goes.
    virtual void archiveLeft() {}
};

// The backend the panes use: the operations manager's once the application installs it at start-up;
// before that nothing is an archive and nothing can be listed. The installer keeps its backend alive
// while installed; nullptr restores the default.
BrowserArchiveBackend& browserArchiveBackend();
void setBrowserArchiveBackend(BrowserArchiveBackend* backend);
