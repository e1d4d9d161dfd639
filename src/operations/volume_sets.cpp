// Volume sets: 'photos.7z.001', 'photos.7z.002', ... share one set name and differ in a numbered last
// extension. The engine reads a whole set from its first volume, so every set is opened once, from
// '.001', however many of its volumes were chosen.

#include "operations/zip_manager.h"

#include "services/file_queries.h"
#include "services/path_strings.h"

#include <QCollator>

#include <algorithm>

namespace {

QString firstVolumeOf(const QString& setName)
{
    return setName + QStringLiteral(".001");
}

// Whether the request's set was already taken. Set names are compared exactly: on Linux 'X.7Z' and
// 'x.7z' are different files, and so are their sets.
bool isInludeInArchiveVolumeFile(const QList<UncompressFileInfo>& takenSets, const UncompressFileInfo& check)
{
    const QString setName = nameNoLastExtension(check.strArchiveFilePath);
    return std::any_of(takenSets.begin(), takenSets.end(), [&](const UncompressFileInfo& taken) {
        return nameNoLastExtension(taken.strArchiveFilePath) == setName;
    });
}

// A split zip ('zip -s') is 'x.z01', 'x.z02', ... and last 'x.zip'; the engine reads the whole set from
// any of its parts. The set's '.zip' when the path is one of its parts (the '.zip' itself with a '.z01'
// beside it, or a '.zNN' with its '.zip' beside it); else empty.
QString splitZipOf(const QString& strPath)
{
    const QString last = lastExtensionNoDot(strPath);
    const QString setName = nameNoLastExtension(strPath);
    if (last == QLatin1String("zip"))
        return globalIsLocalFilePath(setName + QStringLiteral(".z01")) ? strPath : QString();
    const bool part = last.size() >= 3 && last.front() == u'z'
                      && std::all_of(last.begin() + 1, last.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    const QString zip = setName + QStringLiteral(".zip");
    return part && globalIsLocalFilePath(zip) ? zip : QString();
}

}  // namespace

bool ZipManager::analyseArchiveVolumeInfo(const QString& strArchiveFile, bool& bIsVolumeFile,
                                          QString& strInitialVolumeFile)
{
    bIsVolumeFile = false;
    strInitialVolumeFile.clear();
    if (!isArchiveFilePackage(strArchiveFile))
        return false;
    strInitialVolumeFile = strArchiveFile;

    const QString last = lastExtensionNoDot(strArchiveFile);
    if (!isVolumeNumber(last))
        return false;
    if (last == QLatin1String("001")) {
        bIsVolumeFile = true;
        return true;
    }
    const QString setName = nameNoLastExtension(strArchiveFile);
    const QString first = firstVolumeOf(setName);
    if (!globalIsLocalFilePath(first))
        return false;

    // Only ASCII digits read as a number; other numeric characters (and values beyond 64 bits) do not.
    bool ok = false;
    qulonglong number = 0;
    for (QChar c : last) {
        if (c < u'0' || c > u'9')
            return false;
    }
    number = last.toULongLong(&ok);
    if (!ok)
        return false;

    // Every volume from the first up to this one must exist; the ones above it are not looked at.
    while (true) {
        if (number == 0)
            return false;
        --number;
        if (number == 1) {
            bIsVolumeFile = true;
            strInitialVolumeFile = first;
            return true;
        }
        const QString volume = setName + QStringLiteral(".%1").arg(number, 3, 10, QLatin1Char('0'));
        if (!globalIsLocalFilePath(volume))
            return false;
    }
}

QString ZipManager::getArchiveStartVolumeFile(const QString& strArchiveVolumeFile)
{
    if (strArchiveVolumeFile.isEmpty())
        return {};
    return firstVolumeOf(nameNoLastExtension(strArchiveVolumeFile));
}

void ZipManager::analyseUncompressFileAboutVolumeFile(const QList<UncompressFileInfo>& sInitialUncompressFiles,
                                                      QList<UncompressFileInfo>& sDstUncompressFiles) const
{
    sDstUncompressFiles.clear();
    if (sInitialUncompressFiles.isEmpty())
        return;

    // Highest first, in the order a person reads names ('x.7z.003' before 'x.7z.002'), so that the
    // request analysed first for a set is the highest-numbered volume chosen.
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QList<UncompressFileInfo> sorted = sInitialUncompressFiles;
    std::stable_sort(sorted.begin(), sorted.end(), [&](const UncompressFileInfo& a, const UncompressFileInfo& b) {
        return collator.compare(a.strArchiveFilePath, b.strArchiveFilePath) > 0;
    });

    QList<UncompressFileInfo> takenSets;
    QStringList takenZips;
    for (const UncompressFileInfo& request : sorted) {
        // A split zip is extracted once, from its '.zip', however many of its parts were chosen.
        if (const QString zip = splitZipOf(request.strArchiveFilePath); !zip.isEmpty()) {
            if (takenZips.contains(zip))
                continue;
            takenZips << zip;
            UncompressFileInfo reduced = request;
            reduced.strArchiveFilePath = zip;
            sDstUncompressFiles.append(reduced);
            continue;
        }
        if (!isVolumeNumber(lastExtensionNoDot(request.strArchiveFilePath))) {
            sDstUncompressFiles.append(request);
            continue;
        }
        if (isInludeInArchiveVolumeFile(takenSets, request))
            continue;
        bool isVolume = false;
        QString firstVolume;
        analyseArchiveVolumeInfo(request.strArchiveFilePath, isVolume, firstVolume);
        if (!isVolume) {
            sDstUncompressFiles.append(request);
            continue;
        }
        takenSets.append(request);
        UncompressFileInfo reduced = request;
        reduced.strArchiveFilePath = firstVolume;
        sDstUncompressFiles.append(reduced);
    }
}
