#pragma once

// Copying or moving files into a folder as a job of the operations manager: the work runs on the engine
// worker under the progress sheet (with Cancel), and the caller hears of the new items on the GUI thread.
// Large folders take long to copy; the interface stays usable meanwhile.

#include "model/file_info.h"
#include "model/item_problems.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

struct FileTransferOutcome {
    QList<FileInfoPtr> sNewFileInfos;  // one record per item copied or moved, in the order of the sources
    QStringList sMovedSources;         // the sources that were moved away (a move only)
    bool bCancelled = false;           // the user stopped the job before every item was done
    // The items that could not be copied or moved (inside a folder copied in part, too), with why.
    ItemProblems sProblems;
};

// Copies (or moves) each source into the folder under its first free name, never replacing anything;
// a source already in that folder is skipped. A folder copied in part is kept and recorded, and what
// failed in it is in the outcome's problems. A Cancel stops the job before the next item. `finished`
// runs once on the GUI thread. False (and nothing runs) when another job holds the manager.
bool executeMoveOrCopyOperate(bool bMoveOperate, const QStringList& sSrcFiles, const QString& strDstPath,
                              std::function<void(const FileTransferOutcome&)> finished);
