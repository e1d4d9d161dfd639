/*
 * Finds free names for new items by trying candidate paths for counter 1, 2, 3, ... until lstat
 * finds nothing there. Each public function builds a CandidatePath lambda that turns the counter
 * into a path and hands it to firstFreePath, which only tests, or to createAtFirstFreePath, which
 * creates with an exclusive call and treats EEXIST as one more taken name. firstFreeVolumeSetPath
 * adds a one-time scan of the folder so that a name whose numbered volumes exist counts as taken
 * too.
 */
#include "services/free_names.h"

#include "services/file_removal.h"
#include "services/file_system_calls.h"
#include "services/path_strings.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace services;

namespace {

// Default name for a new folder, also used when the asked folder name is empty.
const QString kNewFolderName = QStringLiteral("new folder");

QString numbered(const QString& stem, qint64 counter, const QString& extension)
{
    // Stem "disk", counter 2 and extension ".001" give "disk 2.001"; an empty extension just
    // appends " 2".
    return stem + QLatin1Char(' ') + QString::number(counter) + extension;
}

QString inFolder(const QString& folder, const QString& name)
{
    return fs::cleanPath(pathByAppendingComponent(folder, name));
}

int makeFolder(const QString& path)
{
    // 0 on success, else the errno of mkdir, which createAtFirstFreePath needs to tell EEXIST from
    // a real failure.
    return ::mkdir(fs::nativePath(path).constData(), 0777) == 0 ? 0 : errno;
}

int makeEmptyFile(const QString& path)
{
    // O_EXCL makes the call fail with EEXIST instead of opening an item already there, and
    // O_NOFOLLOW refuses a link at the path; the file is closed at once, empty.
    const int fd = ::open(fs::nativePath(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

// Whether the text is a volume number as the engine writes it: three ASCII digits or more.
bool isVolumeNumber(QStringView text)
{
    if (text.size() < 3)
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

namespace services {

QString firstFreePath(const CandidatePath& candidate)
{
    for (qint64 counter = 1;; ++counter) {
        const QString path = fs::cleanPath(candidate(counter));
        if (!fs::entryExists(path))
            return path;
    }
}

QString firstFreeVolumeSetPath(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return QString();
    // The set names whose volumes are in the folder, read once for every candidate.
    QSet<QString> setsPresent;
    const QStringList entries =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        const qsizetype dot = entry.lastIndexOf(QLatin1Char('.'));
        // dot > 0 skips names that only start with a dot; "disk.001" puts "disk" in the set, while
        // "disk.01" has two digits and is ignored.
        if (dot > 0 && isVolumeNumber(QStringView(entry).mid(dot + 1)))
            setsPresent.insert(entry.left(dot));
    }
    const QString extension = fileExtension(name);
    const QString stem = nameNoExtension(name);
    for (qint64 counter = 1;; ++counter) {
        const QString candidate = counter == 1 ? name : numbered(stem, counter, extension);
        const QString path = inFolder(folder, candidate);
        // A candidate is taken both when an entry has its exact name and when volumes such as
        // candidate + ".001" were seen in the scan above.
        if (!fs::entryExists(path) && !setsPresent.contains(candidate))
            return path;
    }
}

QString usableNameCandidate(const QString& name, qint64 counter)
{
    if (counter <= 1)
        return name;
    QString extension = fileExtension(name);
    QString stem = nameNoExtension(name);
    // A numeric extension is kept in the stem, so "disk.001" at counter 2 becomes "disk.001 2"
    // rather than "disk 2.001".
    if (isNumberExtension(extension)) {
        stem = name;
        extension.clear();
    }
    return numbered(stem, counter, extension);
}

QString createAtFirstFreePath(const CandidatePath& candidate, const std::function<int(const QString&)>& create,
                              int* error)
{
    for (qint64 counter = 1;; ++counter) {
        const QString path = fs::cleanPath(candidate(counter));
        if (fs::entryExists(path))
            continue;
        const int err = create(path);
        if (err == 0)
            return path;
        // Any failure other than EEXIST, such as no permission or a missing folder, stops the
        // search and is handed back through *error, which is left untouched on success.
        if (err != EEXIST) {
            *error = err;
            return QString();
        }
    }
}

}  // namespace services

bool globalGetUsableNameInDirectory(const QString& strDirPath, const QString& strName, QString& strNewName)
{
    strNewName = strName;
    if (strDirPath.isEmpty())
        return false;
    // The lambda writes each candidate name into strNewName, so after the search it holds the name
    // of the free path; the returned path itself is not kept.
    firstFreePath([&](qint64 n) {
        strNewName = usableNameCandidate(strName, n);
        return inFolder(strDirPath, strNewName);
    });
    return true;
}

QString globalGenerateOnlyOnePath(const QString& strSavePath, const QString& strFileName)
{
    if (strSavePath.isEmpty())
        return QString();
    QString folder = strSavePath;
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    const QString extension = fileExtension(strFileName);
    const QString stem = nameNoExtension(strFileName);
    return firstFreePath([&](qint64 n) {
        // With no file name the folder path itself is numbered: "/tmp/out", then "/tmp/out 2", a
        // sibling of it.
        if (strFileName.isEmpty())
            return n == 1 ? folder : folder + QLatin1Char(' ') + QString::number(n);
        return inFolder(folder, n == 1 ? strFileName : numbered(stem, n, extension));
    });
}

QString globalGenerateOnlyOneDirectory(const QString& strSavePath, const QString& strSubDirName)
{
    if (strSavePath.isEmpty() || strSubDirName.isEmpty())
        return QString();
    const QString base = pathByAppendingComponent(strSavePath, strSubDirName);
    return firstFreePath([&](qint64 n) { return n == 1 ? base : base + QLatin1Char(' ') + QString::number(n); });
}

QString globalCreateOnlyOneDirectory(const QString& strSavePath, const QString& strSubDirName)
{
    if (strSavePath.isEmpty() || strSubDirName.isEmpty())
        return QString();
    const QString base = fs::cleanPath(pathByAppendingComponent(strSavePath, strSubDirName));
    // The parent of the cleaned target is made first, with its own missing parents;
    // QFileInfo::path of "/a/b/new" is "/a/b".
    if (!globalCreateDirectory(QFileInfo(base).path()))
        return QString();
    int error = 0;
    return createAtFirstFreePath(
        [&](qint64 n) { return n == 1 ? base : base + QLatin1Char(' ') + QString::number(n); }, makeFolder, &error);
}

bool globalCreateNewTextFile(const QString& strDirPath, QString& strNewFilePath)
{
    strNewFilePath.clear();
    if (strDirPath.isEmpty())
        return false;
    const QString stem = QStringLiteral("new file");
    const QString extension = QStringLiteral(".txt");
    int error = 0;
    strNewFilePath = createAtFirstFreePath(
        [&](qint64 n) { return inFolder(strDirPath, n == 1 ? stem + extension : numbered(stem, n, extension)); },
        makeEmptyFile, &error);
    return !strNewFilePath.isEmpty();
}

bool globalCreateNewDirectory(const QString& strDirPath, QString& strNewDirPath)
{
    return globalCreateDirectory(strDirPath, kNewFolderName, strNewDirPath);
}

bool globalCreateDirectory(const QString& strDirPath, const QString& strNewDirName, QString& strNewDirPath)
{
    strNewDirPath.clear();
    if (strDirPath.isEmpty())
        return false;
    // Folder names get no extension split, so "my.docs" becomes "my.docs 2" at counter 2.
    const QString name = strNewDirName.isEmpty() ? kNewFolderName : strNewDirName;
    int error = 0;
    strNewDirPath = createAtFirstFreePath(
        [&](qint64 n) { return inFolder(strDirPath, n == 1 ? name : numbered(name, n, QString())); }, makeFolder,
        &error);
    if (strNewDirPath.isEmpty()) {
        fs::printLine(QStringLiteral("Cannot create a folder in %1: %2").arg(strDirPath, fs::errorText(error)));
        return false;
    }
    return true;
}
