/*
 * Reads the record the engine keeps of its last command and turns it into the application's types:
 * item problems, warnings, a one-line failure reason and an unreadable volume. The two refuse
 * functions write into that same record, so the readers report a refusal the way they report an
 * engine failure.
 */
#include "operations/engine_problems.h"

#include "engine/zip_engine.h"
#include "services/file_queries.h"

#include <QFile>

ItemProblems engineItemProblems()
{
    const ZipItemProblems recorded = ZipCommandItemProblems();
    ItemProblems problems;
    for (const ZipItemProblem& problem : recorded.items)
        problems.append({QString::fromStdString(problem.name), QString::fromStdString(problem.reason),
                         problem.leftOut});
    // The ones the engine counted without keeping them.
    for (uint64_t i = recorded.items.size(); i < recorded.total; ++i)
        problems.append(ItemProblem{});
    // Only when no item was recorded does the final error text become a problem with an empty
    // name, that is, one of the archive itself.
    if (problems.isEmpty()) {
        const std::string error = ZipCommandErrorText();
        if (!error.empty())
            problems.append({QString(), QString::fromStdString(error), false});
    }
    return problems;
}

QStringList engineWarnings()
{
    QStringList warnings;
    for (const std::string& warning : ZipCommandWarnings())
        warnings << QString::fromStdString(warning);
    return warnings;
}

QString engineFailureReason()
{
    // The final error text wins over the recorded items; only the first item is used, formatted by
    // its line().
    const std::string error = ZipCommandErrorText();
    if (!error.empty())
        return QString::fromStdString(error);
    const ZipItemProblems recorded = ZipCommandItemProblems();
    return recorded.items.empty() ? QString() : ItemProblem{QString::fromStdString(recorded.items.front().name),
                                                            QString::fromStdString(recorded.items.front().reason),
                                                            false}.line();
}

UnreadableVolume engineUnreadableVolume()
{
    const ZipVolumeFailure failure = ZipCommandVolumeFailure();
    // The path is decoded with the local file-name encoding.
    return {QFile::decodeName(QByteArray::fromStdString(failure.path)), QString::fromStdString(failure.reason)};
}

void clearEngineProgress()
{
    g_sZipResult.dwCompletedSize.store(0, std::memory_order_relaxed);
    g_sZipResult.dwTotalSize.store(0, std::memory_order_relaxed);
}

bool refuseNotRegularFile(const QString& strPath)
{
    if (!globalIsLocalPath(strPath) || globalIsRegularFile(strPath))
        return false;
    // The record is begun as an engine command would begin it, then the problem and the failed
    // result are written, so the readers above find them as the last command's.
    ZipBeginCommand();
    ZipNoteItemProblem({}, "Not a regular file");
    g_sZipResult.iResult.store(ZIP_RESULT_FAILED, std::memory_order_relaxed);
    return true;
}

bool refuseUnreadableFile(const QString& strPath)
{
    if (!globalIsUnreadableFile(strPath))
        return false;
    ZipBeginCommand();
    ZipNoteItemProblem({}, "Permission denied");
    g_sZipResult.iResult.store(ZIP_RESULT_FAILED, std::memory_order_relaxed);
    return true;
}
