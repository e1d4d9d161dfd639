#include "operations/lzip_routes.h"

#include "engine/zip_engine.h"
#include "lunzip/lunzip.h"
#include "operations/engine_commands.h"
#include "operations/engine_problems.h"
#include "operations/zip_manager.h"
#include "services/engine_arguments.h"

#include <QFileInfo>

QString lzipListEntryName(const QString& archivePath)
{
    // The tool is handed this same path (as UTF-8) and names its output from it.
    return QString::fromStdString(lunzipOutputName(archivePath.toStdString()));
}

AppResultCode zipViewLZipArchiveFile(const UncompressFileInfo& info)
{
    const ZipListArchiveCallback handler = g_pZipListArchiveCallback.load();
    if (!handler || refuseNotRegularFile(info.strArchiveFilePath))
        return AppResultCode::E_FAILED;
    const QFileInfo file(info.strArchiveFilePath);
    const qint64 size = file.isFile() ? file.size() : 0;
    const Utf8Buffer name = convertToMutablePointerInt8(lzipListEntryName(info.strArchiveFilePath));
    const Utf8Buffer date = convertToMutablePointerInt8(QStringLiteral("--"));
    handler(name.get(), date.get(), nullptr, 1, size, 0);
    return AppResultCode::SUCCESS;
}

AppResultCode zipTestLZipArchiveFile(const UncompressFileInfo& info)
{
    // The tool reads a stream when testing, as lzip does: from the application, never.
    if (refuseNotRegularFile(info.strArchiveFilePath))
        return AppResultCode::E_FAILED;
    return ZipManager::share().executeLunzipCommand(buildLunzipTestCommand(info.strArchiveFilePath));
}

AppResultCode ZipManager::uncompressLZipArchiveFile(const UncompressFileInfo& sFileInfo)
{
    // The whole file is always extracted; a password and chosen entries do not apply.
    if (refuseNotRegularFile(sFileInfo.strArchiveFilePath))
        return AppResultCode::E_FAILED;
    return share().executeLunzipCommand(
        buildLunzipExtractCommand(sFileInfo.strArchiveFilePath, sFileInfo.strStorePath));
}

AppResultCode ZipManager::executeLunzipCommand(const QStringList& args)
{
    // As for the engine: the tool's messages are not the application's output.
    QStringList quiet = args;
    if (!quiet.isEmpty())
        quiet.insert(1, QStringLiteral("-q"));
    return runEngineEntry(quiet, &LunzipMain);
}
