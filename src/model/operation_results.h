#pragma once

#include "model/app_result_code.h"
#include "model/item_problems.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// Results of the archive operations. The operations manager makes a result object on the GUI
// thread, its background job appends to it, and the same object reaches the completion handler
// on the GUI thread; entries keep the order in which the job attempted the archives.

// The outcome of one archive of a compress or package job.
struct CompressFileState {
    AppResultCode iResultCode = AppResultCode::E_FAILED;
    QStringList sSrcPaths;
    QString strDstPath;  // empty when the job failed before it fixed one
};

class CompressResult {
public:
    std::vector<CompressFileState> sFileStates;

    void add(const QStringList& sSrcPaths, const QString& strDstPath, AppResultCode iResultCode);
};

// The outcome of extracting one archive; shared between the result's list and the handlers.
class ArchiveFileInfo {
public:
    QString strArchivePath;                       // as named in the request
    bool bArchiveHasMultilevelDirectory = false;  // extracted into a folder of its own
    QString strStorePath;                         // where the contents went
    bool bNeedPassword = false;                   // kept for the record's shape; never set
    QString strPassword;                          // never set
    AppResultCode iResultCode = AppResultCode::E_FAILED;
    QString strTempTarPath;  // the inner tar of a compressed tar, when it is still there
    ItemProblems sProblems;  // the items that failed or were left out, with the reasons
    // Where the user's item of the extracted item's name was moved to make way for it; empty when none.
    QString strNamesakeMovedTo;
    // What its notice says besides the outcome: that namesake, items kept where they could not be moved.
    QString strNote;
    // What the archive warned of as it was opened ("Headers Error") in a successful extraction: items
    // may be missing.
    QStringList sWarnings;
};

class UncompressResult {
public:
    std::vector<std::shared_ptr<ArchiveFileInfo>> sFileStates;

    // Appends a new entry; its password fields stay at their initial values.
    void add(const QString& sSrcPaths, bool bArchiveHasMultilevelDir, const QString& strDstPath,
             const QString& strTempFile, AppResultCode iResultCode);
    // Appends that very object, not a copy.
    void add(const std::shared_ptr<ArchiveFileInfo>& sArchiveFileInfo);
};

// Declared beside the others; no operation reports through it.
struct UncompressFileState {
    AppResultCode iResultCode = AppResultCode::E_FAILED;
    QStringList sSrcPaths;
    QString strDstPath;
    QString strTempFilePath;
};
