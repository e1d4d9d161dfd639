#include "services/folder_entries.h"

#include "services/file_queries.h"

#include <QDir>
#include <QFile>

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

}  // namespace

QString globalForEachNameInDirectory(const QString& strDirPath, const std::function<bool(const QString& strName)>& entry)
{
    const QByteArray native = QFile::encodeName(strDirPath);
    std::unique_ptr<DIR, DirCloser> dir(opendir(native.constData()));
    if (!dir)
        return QString::fromLocal8Bit(std::strerror(errno));
    for (;;) {
        // readdir tells the end of the folder from a failure only through errno, which `entry` may
        // have changed since the last call.
        errno = 0;
        const dirent* e = readdir(dir.get());
        if (!e) {
            if (errno != 0)
                return QString::fromLocal8Bit(std::strerror(errno));
            break;
        }
        const char* name = e->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        if (!entry(QFile::decodeName(name)))
            break;
    }
    return {};
}

QString globalChildPathInDirectory(const QString& strDirPath, const QString& strName)
{
    return QDir::cleanPath(strDirPath + u'/' + strName);
}

void globalGetAllFilesInDirectory(const QString& strDirPath, QStringList& sFileArray, FolderListingOption sOptions)
{
    sFileArray.clear();
    const QString error = globalForEachNameInDirectory(strDirPath, [&](const QString& name) {
        if (sOptions == FolderListingOption::skipsHiddenFiles && name.startsWith(u'.'))
            return true;
        const QString path = globalChildPathInDirectory(strDirPath, name);
        if (globalIsLocalFilePath(path))
            sFileArray.append(path);
        return true;
    });
    if (!error.isEmpty()) {
        printFolderListingError(error);
        sFileArray.clear();
    }
}

QString globalOnlyRegularFileInDirectory(const QString& strDirPath)
{
    // Hidden names count: a compressed ".notes.tar.gz" unpacks into ".notes.tar".
    QStringList files;
    globalGetAllFilesInDirectory(strDirPath, files, FolderListingOption::none);
    if (files.size() != 1)
        return {};
    // Nothing else beside it (a folder the unpacking made is no file of its own).
    int entries = 0;
    if (!globalForEachNameInDirectory(strDirPath, [&entries](const QString&) { return ++entries < 2; }).isEmpty()
        || entries != 1)
        return {};
    // The file itself, not a link that the unpacking wrote to something elsewhere.
    struct stat st {};
    if (::lstat(QFile::encodeName(files.first()).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return files.first();
}

void printFolderListingError(const QString& strError)
{
    std::printf("get file path eror=%s\n", strError.toLocal8Bit().constData());
    std::fflush(stdout);
}
