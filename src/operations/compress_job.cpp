// The compress and package job: one archive for all sources, or one archive per source, each written
// by one engine add command on the engine worker; the single-stream formats (xz, gzip, bzip2) get a
// temporary tar of their sources first.

#include "operations/zip_manager.h"

#include "engine/zip_engine.h"
#include "model/compress_format.h"
#include "model/settings_records.h"
#include "model/strings.h"
#include "operations/archive_staging.h"
#include "operations/engine_commands.h"
#include "operations/engine_problems.h"
#include "operations/operation_host.h"
#include "operations/scratch_room.h"
#include "operations/source_check.h"
#include "services/dispatch.h"
#include "services/file_removal.h"
#include "services/free_names.h"
#include "services/path_strings.h"
#include "services/standard_folders.h"

#include <QDirIterator>
#include <QFileInfo>

#include <cstring>

namespace {

// Where a new archive goes: the first free path for the name in the folder. With volumes the engine
// writes 'name.001', 'name.002', ... instead of the name itself, so every numbered volume of the name
// must be free as well: a volume set must never land on the volumes of an older set of the same name.
QString freeArchivePath(const QString& folder, const QString& name, bool volumes)
{
    return volumes ? services::firstFreeVolumeSetPath(folder, name) : globalGenerateOnlyOnePath(folder, name);
}

// The path that names a written archive: with volumes the engine writes 'name.001' and on, and the
// first volume is what opens the set.
QString writtenArchivePath(const QString& archivePath, bool volumes)
{
    return volumes ? archivePath + QStringLiteral(".001") : archivePath;
}

// Why nothing of the sources can go into an archive, one line per source; empty when something of one
// of them can. The engine would write an archive of nothing and call that a success.
QString reasonsNothingArchivable(const QStringList& sources)
{
    QStringList reasons;
    for (const QString& source : sources) {
        const QString reason = reasonNothingArchivable(source);
        if (reason.isEmpty())
            return {};
        reasons << reason;
    }
    return reasons.join(u'\n');
}

// The sources that the engine command that just ended left out, wholly or in part (it could not read
// them when it scanned). Its warnings do not say which source they are about, so the sources are looked
// at again; when none of them shows a fault any more, every source of the command counts as left out.
QStringList sourcesLeftOutByLastCommand(const QStringList& sources)
{
    if (g_sZipResult.iWarningCount.load(std::memory_order_relaxed) <= 0)
        return {};
    const QStringList unreadable = sourcesNotFullyReadable(sources);
    return unreadable.isEmpty() ? sources : unreadable;
}

QString destinationFolder(const CompressFileInfo& info, const QString& source)
{
    return info.iStoreWay == SaveWay::sameToSource ? globalGetParentDirectoryPath(source) : info.strStorePath;
}

// One add command's outcome: its result, the path of the archive (where it was planned to go after a
// failure) and, for a failure, why.
struct WrittenArchive {
    AppResultCode code = AppResultCode::E_FAILED;
    QString path;
    QString reason;
};

QString notPlacedReason(const QString& folder, int error)
{
    return localizedString(QStringLiteral("msg.archiveNotPlaced")).arg(folder, QString::fromLocal8Bit(std::strerror(error)));
}

// Has the engine write the archive `name` of `inputs` into a staging folder in `folder`, then moves it
// out to its free name there (see ArchiveStaging); a failed or cancelled command leaves nothing.
WrittenArchive writeArchive(const CompressFileInfo& info, const QString& folder, const QString& name,
                            const QStringList& inputs, const QStringList& sources)
{
    const bool volumes = info.bSupportVolume;
    WrittenArchive out;
    out.path = freeArchivePath(folder, name, volumes);
    ArchiveStaging staging;
    int error = 0;
    if (!staging.prepare(folder, sources, error)) {
        out.reason = notPlacedReason(folder, error);
        return out;
    }
    const auto add = [&] {
        return ZipManager::share().executeCommand(buildAddCommand(info, staging.writePath(name, volumes), inputs));
    };
    out.code = info.dwScratchBytes < 0 ? add() : writeWithinScratchRoom(folder, info.dwScratchBytes, add);
    if (out.code != AppResultCode::SUCCESS) {
        if (out.code != AppResultCode::E_USER_CANCEL)
            out.reason = staging.shownAsDestination(engineFailureReason());
        staging.discard();
        return out;
    }
    const QString placed = staging.publish(name, volumes, error);
    if (placed.isEmpty()) {
        staging.discard();
        out.code = AppResultCode::E_FAILED;
        out.reason = notPlacedReason(folder, error);
        return out;
    }
    out.path = writtenArchivePath(placed, volumes);
    return out;
}

// Why the tar of an archive of the user's could not be made: the cache, where it goes first, had no
// room for it. The destination was never written, and is not blamed; the notice names the archive.
QString tarNoRoomReason()
{
    const QString cache = QFileInfo(QDir::cleanPath(globalGetTemporaryPath())).path();
    return localizedString(QStringLiteral("msg.compressTarNoSpace")).arg(cache);
}

// The room a tar of the sources takes at least: a 512-byte header for every item and every file's data
// in 512-byte blocks, then the two closing blocks. Long names and the record's padding come on top, for
// the watch to bound.
qint64 tarBytesOf(const QStringList& sources)
{
    constexpr qint64 block = 512;
    const auto item = [](const QFileInfo& info) {
        const qint64 data = info.isFile() && !info.isSymLink() ? info.size() : 0;
        return block + (data + block - 1) / block * block;
    };
    qint64 bytes = 2 * block;
    for (const QString& source : sources) {
        const QFileInfo info(source);
        bytes += item(info);
        if (!info.isDir() || info.isSymLink())
            continue;
        QDirIterator it(source, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            bytes += item(it.fileInfo());
        }
    }
    return bytes;
}

// What a failed tar step is told with: the cache's lack of room, or what the engine said.
QString tarFailureReason(AppResultCode code)
{
    if (code == AppResultCode::E_USER_CANCEL)
        return {};
    return code == AppResultCode::E_HDD_FULL ? tarNoRoomReason() : engineFailureReason();
}

// An archive of the program's own that found no room in its scratch space: the sources are sound, and
// that is said once, by the archive's name.
void tellNoRoomFor(const QString& strArchiveName)
{
    const QString text = localizedString(QStringLiteral("msg.scratchArchiveNoSpace")).arg(strArchiveName);
    mainTaskAsync([text] {
        if (OperationHost* host = ZipManager::share().host())
            host->showMessage(text);
    });
}

}  // namespace

bool ZipManager::executeCompressOperate(const CompressFileInfo& sCompressInfo, CompressCompletion completionHandler)
{
    auto result = std::make_shared<CompressResult>();
    if (sCompressInfo.sSourcePaths.isEmpty()) {
        // Nothing to do: no sheet, no background work, the manager stays idle.
        result->add({}, {}, AppResultCode::E_FAILED);
        mainTaskAsync([completionHandler, result] {
            if (completionHandler)
                completionHandler(result);
        });
        return true;
    }

    QString title = globalGetNameOfFilePath(sCompressInfo.sSourcePaths.first());
    if (sCompressInfo.bSingleFile && sCompressInfo.sSourcePaths.size() > 1)
        title += localizedString(QStringLiteral("msg.moreFilesThumbnail"));
    JobFrame frame;
    frame.iOperate = ZipOperate::compress;
    frame.strTitle = title;
    frame.strMessage = localizedString(sCompressInfo.bIsCompress ? QStringLiteral("msg.compressingFiles")
                                                                 : QStringLiteral("msg.packagingFiles"));
    // The job reads no live settings on the worker: the reveal flag of the request's group is copied here.
    const bool reveal = sCompressInfo.bEnableNotify
                        && (sCompressInfo.bIsCompress ? _G_.sCompressConfig.bShowInFinder : _G_.sPackageConfig.bShowInFinder);
    return runJob(
        frame, [this, sCompressInfo, reveal, result] { runCompressJob(sCompressInfo, reveal, *result); },
        [completionHandler, result] {
            if (completionHandler)
                completionHandler(result);
        });
}

void ZipManager::runCompressJob(const CompressFileInfo& info, bool reveal, CompressResult& result)
{
    const bool needTar = isNeedPackageToTar(info.iFormat);
    const bool volumes = info.bSupportVolume;

    // Sources that the engine cannot read completely are archived as far as they go, but they must
    // not count as archived: the caller's "delete source" would otherwise trash files that are in no
    // archive. They are left out of the states' source lists and reported.
    // The check runs before the engine's own scan; a source that becomes unreadable in between is
    // caught by the engine's warning count after each command.
    QStringList incomplete = sourcesNotFullyReadable(info.sSourcePaths);
    auto noteLeftOut = [&](const QStringList& sources) {
        for (const QString& source : sourcesLeftOutByLastCommand(sources)) {
            if (!incomplete.contains(source))
                incomplete << source;
        }
    };
    auto archivedOf = [&](const QStringList& sources) {
        QStringList archived;
        for (const QString& source : sources) {
            if (!incomplete.contains(source))
                archived << source;
        }
        return archived;
    };
    // The sources of a failed archive are told by its failure notice, not again as partly read.
    auto failed = [&](const QStringList& sources) {
        for (const QString& source : sources)
            incomplete.removeOne(source);
    };

    // A failed or cancelled add command leaves nothing at the archive's names: the engine writes into a
    // staging folder of the job's own (writeArchive), and only a complete archive is moved out, never
    // over anything. So the job removes nothing at those names after a failure; whatever is there then
    // was put there by someone else. The job's own files are the staging folders and the temporary
    // tars, under the private scratch root.
    if (info.bSingleFile) {
        const QString folder = destinationFolder(info, info.sSourcePaths.first());
        const QString archivePath = freeArchivePath(folder, info.strStoreName, volumes);
        if (const QString reasons = reasonsNothingArchivable(info.sSourcePaths); !reasons.isEmpty()) {
            // Nothing to put in: an empty archive is no success.
            failed(info.sSourcePaths);
            result.add(info.sSourcePaths, QString(), AppResultCode::E_FAILED);
            executeCompressOverOperate(info.sSourcePaths, archivePath, AppResultCode::E_FAILED, false,
                                       info.bIsCompress, reasons);
            return;
        }
        QStringList inputs = info.sSourcePaths;
        QString tarPath;
        if (needTar) {
            const AppResultCode tarResult = packageToTemporaryTar(info.sSourcePaths, info.strStoreName, tarPath);
            if (tarResult != AppResultCode::SUCCESS) {
                failed(info.sSourcePaths);
                result.add(info.sSourcePaths, QString(), tarResult);
                if (tarResult == AppResultCode::E_HDD_FULL && info.dwScratchBytes >= 0)
                    tellNoRoomFor(info.strStoreName);
                else
                    executeCompressOverOperate(info.sSourcePaths, archivePath, tarResult, false, info.bIsCompress,
                                               tarFailureReason(tarResult));
                return;
            }
            noteLeftOut(info.sSourcePaths);
            inputs = {tarPath};
        }
        const WrittenArchive out = writeArchive(info, folder, info.strStoreName, inputs, info.sSourcePaths);
        globalRemoveItem(tarPath);
        const AppResultCode code = out.code;
        if (code == AppResultCode::SUCCESS)
            noteLeftOut(info.sSourcePaths);
        else
            failed(info.sSourcePaths);
        result.add(code == AppResultCode::SUCCESS ? archivedOf(info.sSourcePaths) : info.sSourcePaths, out.path,
                   code);
        if (code == AppResultCode::E_HDD_FULL && info.dwScratchBytes >= 0)
            tellNoRoomFor(info.strStoreName);
        else if (code != AppResultCode::SUCCESS || info.bEnableNotify)
            executeCompressOverOperate(info.sSourcePaths, out.path, code, reveal, info.bIsCompress, out.reason);
    } else {
        QStringList written;
        for (const QString& source : info.sSourcePaths) {
            if (m_bUserCancelWork.load())
                break;
            const QString name = globalGetNameOfFilePath(source) + fileExtension(info.iFormat);
            const QString folder = destinationFolder(info, source);
            const QString archivePath = freeArchivePath(folder, name, volumes);
            if (const QString reason = reasonNothingArchivable(source); !reason.isEmpty()) {
                // Nothing to put in: no archive, a failure of its own, and the next source.
                failed({source});
                result.add({source}, QString(), AppResultCode::E_FAILED);
                executeCompressOverOperate({source}, archivePath, AppResultCode::E_FAILED, false,
                                           info.bIsCompress, reason);
                continue;
            }
            QString input = source;
            QString tarPath;
            if (needTar) {
                const AppResultCode tarResult = packageToTemporaryTar({source}, globalGetNameOfFilePath(source), tarPath);
                if (tarResult != AppResultCode::SUCCESS) {
                    // Told like a failed archive; the next source still goes on (a cancel ends the loop
                    // at its top).
                    failed({source});
                    result.add({source}, QString(), tarResult);
                    executeCompressOverOperate({source}, archivePath, tarResult, false, info.bIsCompress,
                                               tarFailureReason(tarResult));
                    continue;
                }
                noteLeftOut({source});
                input = tarPath;
            }
            const WrittenArchive out = writeArchive(info, folder, name, {input}, {source});
            globalRemoveItem(tarPath);
            const AppResultCode code = out.code;
            const QString writtenPath = out.path;
            if (code != AppResultCode::SUCCESS || info.bEnableNotify)
                executeCompressOverOperate({source}, writtenPath, code, false, info.bIsCompress, out.reason);
            if (code == AppResultCode::SUCCESS) {
                noteLeftOut({source});
                written << writtenPath;
                result.add(archivedOf({source}), writtenPath, code);
            } else {
                failed({source});
                result.add({source}, QString(), code);
            }
        }
        // One reveal shows every archive made.
        if (reveal && !written.isEmpty())
            mainTaskAsync([this, written] {
                if (m_pHost)
                    m_pHost->revealFiles(written);
            });
    }

    if (!incomplete.isEmpty()) {
        QStringList names;
        for (const QString& source : incomplete)
            names << globalGetNameOfFilePath(source);
        const QString text = localizedString(QStringLiteral("msg.compressSourcesUnreadable")).arg(names.join(u", "));
        mainTaskAsync([this, text] {
            if (m_pHost)
                m_pHost->showMessage(text);
        });
    }
}

AppResultCode ZipManager::packageToTemporaryTar(const QStringList& sSourceFiles, const QString& strCompressStoreName,
                                                QString& strTarFilePath)
{
    strTarFilePath.clear();
    if (sSourceFiles.isEmpty())
        return AppResultCode::E_FAILED;
    // The tar lives under the private scratch root, never in the shared temporary folder.
    const QString folder = globalGetTemporaryPath();
    if (folder.isEmpty())
        return AppResultCode::E_FAILED;  // no private scratch folder: nothing may be written
    const QString tarName = nameNoExtension(strCompressStoreName) + QStringLiteral(".tar");
    globalRemoveItem(pathByAppendingComponent(folder, tarName));
    const QString tarPath = globalGenerateOnlyOnePath(folder, tarName);

    // The tar is a copy of the program's own in the cache, whoever the archive is for: held to the room
    // there, refused up front by the size of the sources or stopped before the disk is full.
    const AppResultCode code = writeWithinScratchRoom(folder, tarBytesOf(sSourceFiles), [&] {
        return executeCommand(buildTarStepCommand(tarPath, sSourceFiles));
    });
    if (code == AppResultCode::SUCCESS)
        strTarFilePath = tarPath;
    else
        globalRemoveItem(tarPath);
    return code;
}
