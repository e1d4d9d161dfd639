/*
 * Starts compress and package jobs from the different entry points: default settings, the desktop,
 * a folder panel, explicit parameters, or a dialog. Each entry first hands refuseWhileBusy a call
 * of itself with the same arguments and stops when it returns true. The panel route picks a folder
 * and comes back through globalCompressUseParameter as SaveWay::custom. globalCompressUseParameter
 * checks access to the destination, falls back to the panel when it is denied, and otherwise fills
 * a CompressFileInfo for a single archive and passes it to the launcher services. The dialog route
 * only calls the opener that setCompressDialogOpener installed.
 */
#include "operations/compress_launchers.h"

#include "model/operation_requests.h"
#include "model/settings_records.h"
#include "model/strings.h"
#include "operations/launcher_services.h"
#include "operations/operation_results.h"
#include "services/file_queries.h"
#include "services/path_strings.h"
#include "services/standard_folders.h"

namespace {

// Empty until setCompressDialogOpener runs; while it is empty, globalCompressAsCustom does
// nothing.
CompressDialogOpener g_dialogOpener;

// The name of one path for an archive: without its extension when asked and the path is a file.
QString sourceName(const QString& path, bool dropExtension)
{
    const QString name = globalGetNameOfFilePath(path);
    if (dropExtension && globalIsLocalFilePath(path))
        return globalGetNameNoRealFileExtension(name);
    return name;
}

}  // namespace

QString globalGetNameNoRealFileExtension(const QString& strName)
{
    // The split rule's extension: a compressed tar's pair goes as one ("photos.tar.gz" -> "photos"), and
    // a volume's number with it ("set.7z.001" -> "set"); a number alone is no extension ("data.001").
    const QString extension = fileExtensionNoDot(strName);
    if (extension.isEmpty() || isOnlyNumber(extension))
        return strName;
    // A name that is all extension (".bashrc") stays whole rather than becoming nothing.
    const QString stem = nameNoExtension(strName);
    return stem.isEmpty() ? strName : stem;
}

QString globalDefaultArchiveName(const QStringList& sSelectFiles, CompressFormat iFormat, bool bSaveIgnoreExtension)
{
    if (sSelectFiles.isEmpty())
        return {};
    QString name;
    // A single source names the archive itself. Several are named by the first one's folder:
    // "/u/pics/a.jpg" and "/u/pics/b.jpg" give "pics".
    if (sSelectFiles.size() == 1)
        name = sourceName(sSelectFiles.first(), bSaveIgnoreExtension);
    else
        name = globalGetNameOfFilePath(globalGetParentDirectoryPath(sSelectFiles.first()));
    // A source in "/" has no folder name to give.
    if (name.isEmpty() || name == QLatin1String("/"))
        name = sourceName(sSelectFiles.first(), bSaveIgnoreExtension);
    return name + fileExtension(iFormat);
}

QString globalAskMeArchiveName(const QStringList& sSelectFiles, CompressFormat iFormat, bool bSaveIgnoreExtension)
{
    if (sSelectFiles.isEmpty())
        return {};
    // Unlike the default name, several sources here take the first one's name without its
    // extension rather than the folder's name: "a.txt", "b.txt" give "a".
    const bool drop = sSelectFiles.size() > 1 || bSaveIgnoreExtension;
    return sourceName(sSelectFiles.first(), drop) + fileExtension(iFormat);
}

void globalCompressUseParameter(const QStringList& sSelectFiles, SaveWay iStoreWay, const QString& strStorePath,
                                const QString& strStoreName, CompressFormat iCompressFormat,
                                CompressModel iCompressModel, bool bIsCompress)
{
    // Queued here, the call comes back with the same arguments.
    if (refuseWhileBusy([=] {
            globalCompressUseParameter(sSelectFiles, iStoreWay, strStorePath, strStoreName, iCompressFormat,
                                       iCompressModel, bIsCompress);
        })
        || sSelectFiles.isEmpty())
        return;
    // The same rule the compress job uses to pick its destination folder, so the access checked is
    // for the folder the job writes to.
    const QString folder =
        iStoreWay == SaveWay::sameToSource ? globalGetParentDirectoryPath(sSelectFiles.first()) : strStorePath;
    if (!launcherServices().checkAccess(folder)) {
        // The name the caller gave goes with the request into the panel route, which proposes its own
        // only when none was given.
        globalCompressAsAskMe(sSelectFiles, iCompressFormat, iCompressModel, bIsCompress, folder, false, strStoreName);
        return;
    }

    CompressFileInfo info;
    info.sSourcePaths = sSelectFiles;
    // All sources go into one archive, with no volumes and no password on this route.
    info.bSingleFile = true;
    info.iStoreWay = iStoreWay;
    info.strStorePath = strStorePath;
    info.iFormat = iCompressFormat;
    info.iModel = iCompressModel;
    info.bSupportVolume = false;
    info.bSupportPassword = false;
    info.bIsCompress = bIsCompress;
    // A given name is used as it stands; the job takes the first free name beside an existing item, which
    // therefore is never moved away or replaced.
    info.strStoreName = strStoreName.isEmpty()
                          ? globalDefaultArchiveName(sSelectFiles, iCompressFormat, _G_.sGeneralConfig.bSaveIgnoreExtension)
                          : strStoreName;
    // The result is handed on together with whether this was compress or package.
    launcherServices().executeCompressOperate(info, [bIsCompress](std::shared_ptr<CompressResult> result) {
        globalProcessCompressResult(result, bIsCompress);
    });
}

void globalPackageUseParameter(const QStringList& sSelectFiles, SaveWay iStoreWay, const QString& strStorePath,
                               const QString& strStoreName)
{
    // Packaging takes its format from the package settings and uses no compression model.
    globalCompressUseParameter(sSelectFiles, iStoreWay, strStorePath, strStoreName, _G_.sPackageConfig.iFormat,
                               CompressModel::none, false);
}

void globalCompressAsAskMe(const QStringList& sSelectFiles, CompressFormat iCompressFormat,
                           CompressModel iCompressModel, bool bIsCompress, const QString& strDefaultSavePath,
                           bool bIsGrantAccess, const QString& strStoreName)
{
    if (refuseWhileBusy([=] {
            globalCompressAsAskMe(sSelectFiles, iCompressFormat, iCompressModel, bIsCompress, strDefaultSavePath,
                                  bIsGrantAccess, strStoreName);
        })
        || sSelectFiles.isEmpty())
        return;
    // The name is fixed before the panel opens, so globalCompressUseParameter receives it as given
    // and does not compute a default.
    const QString name =
        strStoreName.isEmpty()
            ? globalAskMeArchiveName(sSelectFiles, iCompressFormat, _G_.sGeneralConfig.bSaveIgnoreExtension)
            : strStoreName;
    FolderPanelRequest panel;
    panel.strDefaultDirPath = strDefaultSavePath;
    panel.strPrompt = localizedString(bIsGrantAccess ? QStringLiteral("msg.grantPermission")
                                      : bIsCompress  ? QStringLiteral("msg.compress")
                                                     : QStringLiteral("msg.package"));
    launcherServices().chooseFolder(
        panel, [sSelectFiles, iCompressFormat, iCompressModel, bIsCompress, name](const QString& folder) {
            // The chosen folder is checked for access again there; when it is still denied, the
            // panel opens once more.
            globalCompressUseParameter(sSelectFiles, SaveWay::custom, folder, name, iCompressFormat, iCompressModel,
                                       bIsCompress);
        });
}

void globalCompressAsDefault(const QStringList& sSelectFiles)
{
    if (refuseWhileBusy([sSelectFiles] { globalCompressAsDefault(sSelectFiles); }) || sSelectFiles.isEmpty())
        return;
    const CompressConfig config = _G_.sCompressConfig;
    // Ask-me opens the panel at the saved path; any other way goes straight on with no name, so
    // the default name applies.
    if (config.iSaveWay == SaveWay::askMe)
        globalCompressAsAskMe(sSelectFiles, config.iFormat, config.iModel, true, config.strSavePath, false);
    else
        globalCompressUseParameter(sSelectFiles, config.iSaveWay, config.strSavePath, QString(), config.iFormat,
                                   config.iModel, true);
}

void globalPackageAsDefault(const QStringList& sSelectFiles)
{
    if (refuseWhileBusy([sSelectFiles] { globalPackageAsDefault(sSelectFiles); }) || sSelectFiles.isEmpty())
        return;
    const PackageConfig config = _G_.sPackageConfig;
    if (config.iSaveWay == SaveWay::askMe)
        globalCompressAsAskMe(sSelectFiles, config.iFormat, CompressModel::none, false, config.strSavePath, false);
    else
        globalPackageUseParameter(sSelectFiles, config.iSaveWay, config.strSavePath, QString());
}

void globalCompressAsDesktop(const QStringList& sSelectFiles)
{
    if (refuseWhileBusy([sSelectFiles] { globalCompressAsDesktop(sSelectFiles); }) || sSelectFiles.isEmpty())
        return;
    globalCompressUseParameter(sSelectFiles, SaveWay::custom, globalGetDesktopPath(), QString(),
                               _G_.sCompressConfig.iFormat, _G_.sCompressConfig.iModel, true);
}

void globalPackageAsDesktop(const QStringList& sSelectFiles)
{
    if (refuseWhileBusy([sSelectFiles] { globalPackageAsDesktop(sSelectFiles); }) || sSelectFiles.isEmpty())
        return;
    globalPackageUseParameter(sSelectFiles, SaveWay::custom, globalGetDesktopPath(), QString());
}

void setCompressDialogOpener(CompressDialogOpener opener)
{
    g_dialogOpener = std::move(opener);
}

void globalCompressAsCustom(QWidget* sViewController, const QStringList& sSelectFiles, CompressViewSetModel iModel)
{
    // What was chosen in a view that has gone (its window closed) while it waited goes with it.
    if (refuseWhileBusy([view = followView(sViewController), bHadView = sViewController != nullptr, sSelectFiles,
                         iModel] {
            if (QWidget* now = view(); now || !bHadView)
                globalCompressAsCustom(now, sSelectFiles, iModel);
        })
        || sSelectFiles.isEmpty())
        return;
    // When no opener is installed, the request is dropped without any notice.
    if (g_dialogOpener)
        g_dialogOpener(sViewController, sSelectFiles, iModel);
}
