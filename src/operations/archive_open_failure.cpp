#include "operations/archive_open_failure.h"

#include "model/strings.h"
#include "services/file_queries.h"
#include "services/path_strings.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// The words of each cause on each road. A road without words of its own for a cause (Extract, for most)
// leaves it to the items the engine names.
struct Words {
    ReadFailure why;
    const char* open;     // "%1": the archive's name
    const char* test;     // "%1": the archive's name
    const char* extract;  // a line under "Extraction failed."
};

const Words kWords[] = {
    {ReadFailure::missing, "msg.openArchiveMissing", "msg.testMissing", nullptr},
    {ReadFailure::folder, "msg.openArchiveIsFolder", "msg.testIsFolder", nullptr},
    {ReadFailure::notRegular, "msg.openArchiveNotRegular", "msg.testNotRegular", nullptr},
    {ReadFailure::noPermission, "msg.openArchiveNoPermission", "msg.testNoPermission", nullptr},
    {ReadFailure::volumeUnreadable, "msg.openArchiveVolumeUnreadable", "msg.testVolumeUnreadable", nullptr},
    {ReadFailure::notArchive, "msg.openArchiveNotArchive", "msg.notCompressFileAlert", "msg.extractNotArchive"},
    {ReadFailure::noPassword, "msg.openArchiveNoPassword", "msg.openArchiveNoPassword", nullptr},
    {ReadFailure::wrongPassword, "msg.openArchiveWrongPassword", "msg.testFailPassword", "msg.passwordWrongOrDamaged"},
    {ReadFailure::methodUnavailable, "msg.openArchiveMethodUnavailable", "msg.testMethodUnavailable",
     "msg.extractMethodUnavailable"},
    {ReadFailure::noSpace, "msg.previewArchiveNoSpace", "msg.previewArchiveNoSpace", nullptr},
    {ReadFailure::damaged, "msg.openArchiveDamaged", "msg.testCompressFail", nullptr},
};

const Words& wordsFor(ReadFailure why)
{
    return *std::find_if(std::begin(kWords), std::end(kWords), [why](const Words& words) { return words.why == why; });
}

// The engine's words for an item, or an archive, stored with a method that no codec here decodes (an
// item's result, an archive's error flag).
bool isUnavailableMethod(const QString& reason)
{
    return reason.compare(QLatin1String("Unsupported Method"), Qt::CaseInsensitive) == 0;
}

}  // namespace

bool onlyUnavailableMethods(const ItemProblems& sProblems)
{
    bool any = false;
    for (const ItemProblem& problem : sProblems.items()) {
        if (problem.bLeftOut)
            continue;
        if (!isUnavailableMethod(problem.strReason))
            return false;
        any = true;
    }
    // Problems counted beyond those kept are not known to be the same.
    return any && quint64(sProblems.items().size()) == sProblems.total();
}

ReadFailure archiveReadFailure(const QString& strArchivePath, AppResultCode iResultCode, const ItemProblems& sProblems,
                               const UnreadableVolume& sVolume)
{
    if (iResultCode == AppResultCode::E_USER_CANCEL)
        return ReadFailure::noPassword;
    // The tar inside a compressed tar did not fit in the scratch folder: the archive is sound.
    if (iResultCode == AppResultCode::E_HDD_FULL)
        return ReadFailure::noSpace;
    const QFileInfo file(strArchivePath);
    // A volume that cannot be read is the whole reason: nothing of the set was read.
    if (file.isFile() && !sVolume.isEmpty())
        return ReadFailure::volumeUnreadable;
    if (!file.exists())
        return ReadFailure::missing;
    if (file.isDir())
        return ReadFailure::folder;
    // A pipe, a socket or a device is never read as an archive, so nothing about its content is known.
    if (!globalIsRegularFile(strArchivePath))
        return ReadFailure::notRegular;
    if (globalIsUnreadableFile(strArchivePath))
        return ReadFailure::noPermission;
    // The same password refused the same way twice (see RefusedPasswords).
    if (iResultCode == AppResultCode::E_PASSWORD)
        return ReadFailure::wrongPassword;
    if (iResultCode == AppResultCode::E_NOT_ARCHIVE)
        return ReadFailure::notArchive;
    if (onlyUnavailableMethods(sProblems))
        return ReadFailure::methodUnavailable;
    return ReadFailure::damaged;
}

QString archiveOpenFailureText(const QString& strArchivePath, ReadFailure why, const UnreadableVolume& sVolume)
{
    const QString name = globalGetNameOfFilePath(strArchivePath);
    const QString text = localizedString(QString::fromLatin1(wordsFor(why).open));
    if (why == ReadFailure::volumeUnreadable)
        return text.arg(name, globalGetNameOfFilePath(sVolume.strPath), sVolume.strReason);
    return text.arg(name);
}

QString archiveOpenFailureText(const QString& strArchivePath, AppResultCode iResultCode, const ItemProblems& sProblems,
                               const UnreadableVolume& sVolume)
{
    return archiveOpenFailureText(strArchivePath, archiveReadFailure(strArchivePath, iResultCode, sProblems, sVolume),
                                  sVolume);
}

QString archiveTestFailureText(const QString& strArchivePath, ReadFailure why, bool bSplit, const UnreadableVolume& sVolume)
{
    if (why == ReadFailure::volumeUnreadable)
        return localizedString(QString::fromLatin1(wordsFor(why).test))
            .arg(globalGetNameOfFilePath(sVolume.strPath), sVolume.strReason);
    // A set that fails may only be missing a volume, or have one cut short.
    if (why == ReadFailure::damaged && bSplit)
        return localizedString(QStringLiteral("msg.testFailCheckSplit"));
    QString text = localizedString(QString::fromLatin1(wordsFor(why).test));
    return text.contains(QLatin1String("%1")) ? text.arg(globalGetNameOfFilePath(strArchivePath)) : text;
}

QString extractFailureNote(ReadFailure why)
{
    const char* key = wordsFor(why).extract;
    return key ? localizedString(QString::fromLatin1(key)) : QString();
}

QString entryReadFailureText(const QString& strEntryPath, const ItemProblems& sProblems, const QString& strNote)
{
    const QString name = globalGetNameOfFilePath(strEntryPath);
    QString reason;
    for (const ItemProblem& problem : sProblems.items())
        if (problem.strName == strEntryPath && !problem.strReason.isEmpty()) {
            reason = problem.strReason;
            break;
        }
    // A copy that failed only for its method: nothing says the entry is damaged.
    if (isUnavailableMethod(reason) || (reason.isEmpty() && onlyUnavailableMethods(sProblems)))
        return localizedString(QStringLiteral("msg.entryMethodUnavailable")).arg(name);
    // Else what the engine said failed (the archive's data), then what the job says (a password
    // refused twice).
    if (reason.isEmpty() && !sProblems.lines().isEmpty())
        reason = sProblems.lines().first();
    if (reason.isEmpty())
        reason = strNote;
    if (reason.isEmpty())
        reason = localizedString(QStringLiteral("msg.analyzeFileFail"));
    return localizedString(QStringLiteral("msg.entryUnreadable")).arg(name, reason);
}
