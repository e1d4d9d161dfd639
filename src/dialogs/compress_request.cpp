/*
 * Turns the compress dialog's input into a compress request, or into the first refusal met, with
 * its alert text. It also proposes and adjusts archive names. checkCompressInput checks in a fixed
 * order: the folder, access to it, the sources, the name, the volume size, then the password. The
 * first failure returns at once. Its folder listing and access check can be replaced through
 * CompressCheckServices and otherwise use the local file system.
 */
#include "dialogs/compress_request.h"

#include "model/compress_model.h"
#include "model/enumeratable.h"
#include "model/settings_records.h"
#include "model/strings.h"
#include "services/access_verification.h"
#include "services/file_queries.h"
#include "services/path_strings.h"

#include <QDir>
#include <QFileInfo>

#include <limits>

// Two or more sources, or one local path when extensions are left out, give the first name through
// globalGetNameNoRealFileExtension. Otherwise the first name stays whole, and no sources give an
// empty name.
QString proposeArchiveBaseName(const QStringList& sSources, bool bSaveIgnoreExtension)
{
    if (sSources.isEmpty())
        return {};
    const QString& first = sSources.first();
    if (sSources.size() >= 2 || (bSaveIgnoreExtension && globalIsLocalFilePath(first)))
        return globalGetNameNoRealFileExtension(globalGetNameOfFilePath(first));
    return globalGetNameOfFilePath(first);
}

QString nameForFormat(const QString& strName, CompressFormat iFormat)
{
    if (strName.isEmpty())
        return {};
    return nameNoLastExtension(strName) + fileExtension(iFormat);
}

// A name already ending in one of the format's extensions is kept. Any other gains the format's
// extension after its own, so nothing typed is dropped.
QString nameWithFormatExtension(const QString& strName, CompressFormat iFormat)
{
    if (isExtensionOfFormat(fileExtensionNoDot(strName), iFormat))
        return strName;
    return strName + fileExtension(iFormat);
}

namespace {

CompressCheck refuse(CompressRefusal why, const QString& text, const QString& title = {})
{
    CompressCheck check;
    check.refusal = why;
    check.strAlertTitle = title;
    check.strAlertText = text;
    return check;
}

QString msg(const char* key)
{
    return localizedString(QLatin1String(key));
}

bool isUnusableName(const QString& name)
{
    // A slash or NUL cannot stand in one path component, and . or .. names a folder rather than a
    // new file.
    return name.contains(u'/') || name.contains(QChar(0)) || name == QLatin1String(".") || name == QLatin1String("..");
}

std::optional<QStringList> listVisibleItems(const QString& folder)
{
    const QFileInfo info(folder);
    if (!info.isDir() || !info.isReadable() || !info.isExecutable())
        return std::nullopt;
    QStringList paths;
    const QDir dir(folder);
    // Without QDir::Hidden in the filter, hidden entries are left out.
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Unsorted))
        paths << QDir::cleanPath(dir.absoluteFilePath(name));
    return paths;
}

// The volume size in bytes, or none when it does not fit.
std::optional<quint64> volumeBytes(quint64 size, int unit)
{
    // Any unit other than 1 or 2 counts as KSize. Dividing the maximum by the factor tests the
    // product without overflowing it.
    const quint64 factor = unit == 1 ? MSize : unit == 2 ? GSize : KSize;
    if (size > std::numeric_limits<quint64>::max() / factor)
        return std::nullopt;
    return size * factor;
}

}  // namespace

CompressCheck checkCompressInput(const CompressDialogInput& input, const CompressCheckServices& services)
{
    CompressFileInfo request;
    request.iStoreWay = SaveWay::custom;
    request.strStoreName = input.strName;
    request.strStorePath = input.strPosition;
    // Out-of-range indexes fall back to zip and the normal level instead of refusing.
    request.iFormat = enumFromRaw<CompressFormat>(input.iFormatIndex).value_or(CompressFormat::zip);
    request.iModel = enumFromRaw<CompressModel>(input.iModelIndex).value_or(CompressModel::normal);
    request.bSupportVolume = input.bVolume;

    // A relative path would be read against whatever folder the program runs in. An empty field (the
    // dialog's first use) is no folder either: the message then stands alone.
    const QString& folder = request.strStorePath;
    if (!QDir::isAbsolutePath(folder) || !globalDirectoryIsExist(folder))
        return refuse(CompressRefusal::folderNotExist, (folder + msg("msg.folderNotExistInfo")).trimmed());
    const bool access = services.verifyAccess ? services.verifyAccess(folder) : [&] {
        bool regrant = false;
        return globalVerifyGrantAccess(folder, ReadWriteAccess::readAndWrite, regrant);
    }();
    // This refusal carries no alert text.
    if (!access)
        return refuse(CompressRefusal::noAccess, {});

    QStringList sources = input.sSourcePaths;
    request.bSingleFile = !input.bMultiFiles;
    if (!request.bSingleFile) {
        // A single folder is replaced by its visible entries, so the archive holds its contents.
        // Several sources are kept as given and skip the name checks.
        if (sources.size() == 1 && globalIsLocalDirectoryPath(sources.first())) {
            const QString one = sources.first();
            const std::optional<QStringList> items =
                services.listFolder ? services.listFolder(one) : listVisibleItems(one);
            if (!items) {
                qWarning("executeCompressOperate get contentsOfDirectory %s failed", qUtf8Printable(one));
                return refuse(CompressRefusal::folderUnreadable, msg("msg.readInfoFail"), globalGetNameOfFilePath(one));
            }
            // An empty folder would start a job that makes nothing and reports success.
            if (items->isEmpty())
                return refuse(CompressRefusal::folderEmpty, msg("msg.folderEmptyAlert"));
            sources = *items;
        } else if (sources.size() == 1) {
            // One item that is no folder is one archive under the given name.
            request.bSingleFile = true;
        }
    }
    if (request.bSingleFile) {
        if (request.strStoreName.isEmpty())
            return refuse(CompressRefusal::nameEmpty, msg("msg.nameAlert"));
        if (isUnusableName(request.strStoreName))
            return refuse(CompressRefusal::nameInvalid, msg("msg.nameInvalidAlert"));
        request.strStoreName = nameWithFormatExtension(request.strStoreName, request.iFormat);
    }

    if (request.bSupportVolume) {
        bool ok = false;
        const quint64 size = input.strVolumeSize.toULongLong(&ok, 10);
        if (!ok || size == 0)
            return refuse(CompressRefusal::volumeSize, msg("msg.volumeSizeAlert"));
        // Only the count and unit are stored; the byte product serves just to reject sizes that
        // overflow 64 bits.
        if (!volumeBytes(size, input.iVolumeUnit))
            return refuse(CompressRefusal::volumeTooLarge, msg("msg.volumeSizeTooLarge"));
        request.dwVolumeSize = size;
        request.iVolumeUnit = quint64(input.iVolumeUnit);
    }

    // A password asked for with any other format is dropped, not refused.
    request.bSupportPassword =
        (request.iFormat == CompressFormat::zip || request.iFormat == CompressFormat::_7z) && input.bPassword;
    if (request.bSupportPassword) {
        if (input.strPassword.isEmpty())
            return refuse(CompressRefusal::passwordEmpty, msg("msg.passwordAlert"));
        request.strPassword = input.strPassword;
        request.bEncryptFileName = input.bEncryptNames;
    }

    request.bIsCompress = input.iSetModel == CompressViewSetModel::compress;
    // Packages are never compressed, and tar has no levels.
    if (!request.bIsCompress || request.iFormat == CompressFormat::tar)
        request.iModel = CompressModel::none;
    // Any expanded folder entries take the dialog's sources' place only after every check passed.
    request.sSourcePaths = sources;

    CompressCheck check;
    check.request = request;
    return check;
}
