// Volume sets: 'photos.7z.001', 'photos.7z.002', ... share one set name and differ in a numbered last
// extension. The engine reads a whole set from its first volume, so every set is opened once, from
// '.001', however many of its volumes were chosen. Sets that a format's handler names in its own way
// (a split zip, a RAR set) and the parts 'split' cuts are opened once too, from the part they are read
// from.

#include "operations/zip_manager.h"

#include "services/file_queries.h"
#include "services/path_strings.h"

#include <QCollator>
#include <QRegularExpression>

#include <algorithm>
#include <functional>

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

bool isAsciiNumber(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Whether every part from `first` up to, not including, `number` exists. Counted upward, so that it stops
// at the first one missing whatever number the name carries.
bool partsBelowExist(qulonglong first, qulonglong number, const std::function<QString(qulonglong)>& partName)
{
    for (qulonglong n = first; n < number; ++n)
        if (!globalIsLocalFilePath(partName(n)))
            return false;
    return true;
}

QString withNumber(qulonglong number, int width)
{
    return QStringLiteral("%1").arg(number, width, 10, QLatin1Char('0'));
}

// A split zip ('zip -s') is 'x.z01', 'x.z02', ... and last 'x.zip'; the zip handler reads the whole set
// from any of its parts, naming the others in the case of the first letter of the extension it was given
// ('X.Z01' goes with 'X.ZIP'). A part is one only when the parts below it are there too: 'game.z64' beside
// 'game.zip' (a cartridge image and the zip it came in) is a file of its own, not that zip.
QString splitZipOf(const QString& strPath, const QString& last, const QString& setName)
{
    if (last.size() < 3 || (last.front() != u'z' && last.front() != u'Z'))
        return {};
    const bool upper = last.front() == u'Z';
    if (last.compare(QLatin1String("zip"), Qt::CaseInsensitive) == 0)
        return globalIsLocalFilePath(setName + (upper ? QStringLiteral(".Z01") : QStringLiteral(".z01"))) ? strPath
                                                                                                       : QString();
    const QStringView digits = QStringView(last).sliced(1);
    if (!isAsciiNumber(digits))
        return {};
    bool ok = false;
    const qulonglong number = digits.toULongLong(&ok);
    if (!ok || number == 0)
        return {};
    const QString zip = setName + (upper ? QStringLiteral(".ZIP") : QStringLiteral(".zip"));
    const auto partName = [&](qulonglong n) { return setName + u'.' + last.front() + withNumber(n, 2); };
    return globalIsLocalFilePath(zip) && partsBelowExist(1, number, partName) ? zip : QString();
}

// A RAR set in the old naming: 'x.rar', then 'x.r00', 'x.r01', ... The RAR handler reads on from the
// volume it is given, never back, so a set is read from its '.rar'.
QString oldRarSetOf(const QString& strPath, const QString& last, const QString& setName)
{
    if (last.size() != 3 || (last.front() != u'r' && last.front() != u'R'))
        return {};
    if (last.compare(QLatin1String("rar"), Qt::CaseInsensitive) == 0)
        return globalIsLocalFilePath(setName + QStringLiteral(".r00")) || globalIsLocalFilePath(setName + QStringLiteral(".R00"))
                   ? strPath
                   : QString();
    const QStringView digits = QStringView(last).sliced(1);
    if (!isAsciiNumber(digits))
        return {};
    QString first;
    for (const QString& rar : {setName + QStringLiteral(".rar"), setName + QStringLiteral(".RAR")})
        if (first.isEmpty() && globalIsLocalFilePath(rar))
            first = rar;
    const QString letter = last.first(1);
    const auto partName = [&](qulonglong n) { return setName + u'.' + letter + withNumber(n, 2); };
    return !first.isEmpty() && partsBelowExist(0, digits.toULongLong(), partName) ? first : QString();
}

// A RAR set in the new naming: 'x.part1.rar', 'x.part2.rar', ... (as many digits in each name as the
// set's last volume needs: 'x.part01.rar' in a set of ten). Read from its first volume, as above.
QString newRarSetOf(const QString& strPath, const QString& last, const QString& setName)
{
    if (last.compare(QLatin1String("rar"), Qt::CaseInsensitive) != 0)
        return {};
    static const QRegularExpression part(QStringLiteral("^(.*\\.part)([0-9]+)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = part.match(setName);
    if (!match.hasMatch())
        return {};
    const QString before = match.captured(1);
    const QString digits = match.captured(2);
    const int width = int(digits.size());
    const auto partName = [&](qulonglong n) { return before + withNumber(n, width) + u'.' + last; };
    bool ok = false;
    const qulonglong number = digits.toULongLong(&ok);
    if (!ok || number == 0)
        return {};
    if (number == 1)
        return globalIsLocalFilePath(partName(2)) ? strPath : QString();
    return partsBelowExist(1, number, partName) ? partName(1) : QString();
}

// A file cut by 'split': 'x.aa', 'x.ab', ... (or 'x_aa', ...), read whole from its first part as the
// reference command reads it.
QString letterSetOf(const QString& strPath)
{
    const qsizetype size = strPath.size();
    if (size < 4 || (strPath[size - 3] != u'.' && strPath[size - 3] != u'_') || strPath[size - 4] == u'/')
        return {};
    const QChar high = strPath[size - 2];
    const QChar low = strPath[size - 1];
    const bool lower = high >= u'a' && high <= u'z' && low >= u'a' && low <= u'z';
    const bool upper = high >= u'A' && high <= u'Z' && low >= u'A' && low <= u'Z';
    if (!lower && !upper)
        return {};
    const QChar a = lower ? u'a' : u'A';
    const QString stem = strPath.first(size - 2);
    const auto partName = [&](qulonglong n) {
        return stem + QChar(a.unicode() + char16_t(n / 26)) + QChar(a.unicode() + char16_t(n % 26));
    };
    const qulonglong number = qulonglong(high.unicode() - a.unicode()) * 26 + (low.unicode() - a.unicode());
    if (number == 0)
        return globalIsLocalFilePath(partName(1)) ? strPath : QString();
    return partsBelowExist(0, number, partName) ? partName(0) : QString();
}

}  // namespace

QString ZipManager::firstPartOfNamedSet(const QString& strPath)
{
    if (strPath.isEmpty() || !globalIsLocalFilePath(strPath))
        return {};
    const QString last = lastExtensionNoDot(strPath);
    const QString setName = nameNoLastExtension(strPath);
    for (auto* setOf : {&splitZipOf, &oldRarSetOf, &newRarSetOf})
        if (QString first = (*setOf)(strPath, last, setName); !first.isEmpty())
            return first;
    return letterSetOf(strPath);
}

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
    QStringList takenFirstParts;
    for (const UncompressFileInfo& request : sorted) {
        // A set its handler names itself (a split zip, a RAR set, the parts 'split' cuts) is extracted
        // once, from the part it is read from, however many of its parts were chosen.
        if (const QString first = firstPartOfNamedSet(request.strArchiveFilePath); !first.isEmpty()) {
            if (takenFirstParts.contains(first))
                continue;
            takenFirstParts << first;
            UncompressFileInfo reduced = request;
            reduced.strArchiveFilePath = first;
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
