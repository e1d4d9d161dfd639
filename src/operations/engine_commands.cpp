/*
 * Builds the argument vectors for the engine's add, tar, list, test and extract commands and for
 * the lzip tool. Each builder starts with the program and command, appends its switches, then the
 * end-of-switches marker, then the archive and any names. List and test share one helper that
 * differs only in the command letter; extract follows the same pattern with its output folder and
 * chosen entries added.
 */
#include "operations/engine_commands.h"

#include "model/compress_format.h"
#include "model/compress_model.h"

namespace {

const QString kEndOfSwitches = QStringLiteral("--");

// The password switch: "-p" and the password as one argument; "-p" alone for an empty password.
QString passwordSwitch(const QString& password)
{
    // No space between switch and password: the password travels inside the same argument, so it
    // can never be read as an argument of its own. Example: "abc" gives "-pabc".
    return QStringLiteral("-p") + password;
}

QStringList buildReadCommand(const QString& command, const UncompressFileInfo& info)
{
    QStringList args{QStringLiteral("7z"), command};
    // The switch is added only when the request says a password is needed; otherwise the command
    // carries no "-p" at all.
    if (info.bNeedPassword)
        args << passwordSwitch(info.strPassword);
    args << kEndOfSwitches << info.strArchiveFilePath;
    return args;
}

}  // namespace

bool isNeedPackageToTar(CompressFormat format)
{
    return format == CompressFormat::xz || format == CompressFormat::gzip || format == CompressFormat::bzip2;
}

QStringList buildAddCommand(const CompressFileInfo& info, const QString& archivePath, const QStringList& inputs)
{
    QStringList args{QStringLiteral("7z"), QStringLiteral("a"), typeName(info.iFormat)};
    // Only tar goes without a level; every other format gets "-mx=" with the model's value.
    if (info.iFormat != CompressFormat::tar)
        args << QStringLiteral("-mx=%1").arg(realValue(info.iModel));
    args << QStringLiteral("-y");
    if (info.iFormat == CompressFormat::zip)
        args << QStringLiteral("-mcl=off") << QStringLiteral("-mcu=on");
    // The size and the unit's name are joined without a space, so 100 with a unit gives "-v100"
    // followed by that unit's name.
    if (info.bSupportVolume)
        args << QStringLiteral("-v%1%2").arg(info.dwVolumeSize).arg(getVolumeUnitName(info.iVolumeUnit));
    if (info.bSupportPassword) {
        args << passwordSwitch(info.strPassword);
        // "-mhe" is nested inside the password branch, so it never appears without a password
        // switch.
        if (info.iFormat == CompressFormat::_7z && info.bEncryptFileName)
            args << QStringLiteral("-mhe");
    }
    args << kEndOfSwitches << archivePath << inputs;
    return args;
}

QStringList buildTarStepCommand(const QString& tarPath, const QStringList& sources)
{
    QStringList args{QStringLiteral("7z"), QStringLiteral("a"), QStringLiteral("-ttar"), kEndOfSwitches, tarPath};
    args << sources;
    return args;
}

QStringList buildListCommand(const UncompressFileInfo& info)
{
    return buildReadCommand(QStringLiteral("l"), info);
}

QStringList buildTestCommand(const UncompressFileInfo& info)
{
    return buildReadCommand(QStringLiteral("t"), info);
}

QStringList buildLunzipExtractCommand(const QString& archivePath, const QString& destinationFolder)
{
    // "-o" takes the next argument as its value, so the folder has to come before the "--" marker.
    return {QStringLiteral("lunzip"), QStringLiteral("-k"), QStringLiteral("-f"), QStringLiteral("-d"),
            QStringLiteral("-o"), destinationFolder, kEndOfSwitches, archivePath};
}

QStringList buildLunzipTestCommand(const QString& archivePath)
{
    return {QStringLiteral("lunzip"), QStringLiteral("-t"), kEndOfSwitches, archivePath};
}

QStringList buildExtractCommand(const UncompressFileInfo& info)
{
    QStringList args{QStringLiteral("7z"), QStringLiteral("x")};
    if (info.bNeedPassword)
        args << passwordSwitch(info.strPassword);
    args << QStringLiteral("-o") + info.strStorePath << QStringLiteral("-y") << kEndOfSwitches
         << info.strArchiveFilePath;
    // The chosen entries come last, after the archive and behind "--", so each one is taken as a
    // literal name.
    args << info.sSpecifyFiles;
    return args;
}
