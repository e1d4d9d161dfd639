#pragma once

// Operation results into the panes: when a compress, package or extract job of a launcher has ended,
// its successful operations become rows of the archive browser (where the browser shows the folder
// that received them), and the sources go to the Trash when the settings ask for it.
//
// The browser does the row work behind ResultPane; without one installed only the conversions run.
// GUI thread only.

#include "model/operation_results.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// One successful operation: the sources (the archive's sources; for an extraction the archive, every
// volume of a volume set) and the archive written or the folder extracted into.
struct ResultInfo {
    QStringList sSrcPaths;
    QString strDstPath;
};

// The archive browser's side.
class ResultPane {
public:
    virtual ~ResultPane() = default;
    // Adds a row per result: right after the row of its last source when every source lies in the
    // destination's folder, else at the end of the shown (or expanded) folder that holds it; then
    // selects exactly the new rows. Results outside what the browser shows add nothing.
    virtual void globalShowResultInArchiveViewTable(const QList<ResultInfo>& sResultInfo) = 0;
    // Moves to the Trash the sources whose rows the browser shows and removes their rows, silently.
    virtual void moveSourceFilesToTrash(const QList<ResultInfo>& sResultInfo) = 0;
};

ResultPane* resultPane();
void setResultPane(ResultPane* pane);  // the caller keeps ownership; nullptr removes it

// The successful states, in order.
void globalConvertCompressResult(const CompressResult& sCompressResult, QList<ResultInfo>& sResultInfo);
void globalConvertUncompressResult(const UncompressResult& sUncompressResult, QList<ResultInfo>& sResultInfo);

// The completions of the launchers' jobs. A package result reads the package settings' delete-source
// flag, a compress result the compress settings'; an extraction the extract settings'.
void globalProcessCompressResult(const std::shared_ptr<CompressResult>& sCompressResult, bool bIsCompress = true);
void globalProcessUncompressResultInTable(const std::shared_ptr<UncompressResult>& sUncompressResult);

// Every existing volume of the set whose volume this is ("x.7z.001", "x.7z.002", ...), in order; the
// path alone when it is no numbered volume.
QStringList globalVolumesOfSet(const QString& strArchivePath);
