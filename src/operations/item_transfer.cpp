#include "operations/item_transfer.h"

#include "model/strings.h"
#include "operations/zip_manager.h"
#include "operations/destination_rule.h"
#include "services/file_queries.h"
#include "services/free_names.h"
#include "services/path_strings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

QString systemReason(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

void note(ItemProblems* problems, const QString& name, const QString& reason)
{
    if (problems)
        problems->append({name, reason, false});
}

// `shown` is the item's path as the user is told it: from the name of the item dropped.
bool copyOne(const QString& source, const QString& target, const QString& shown, ItemProblems* problems)
{
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(target);
    struct stat st;
    if (::lstat(from.constData(), &st) != 0) {
        note(problems, shown, systemReason(errno));
        return false;
    }
    if (S_ISLNK(st.st_mode)) {
        // The link's own text, not the path it resolves to.
        QByteArray text(4096, '\0');
        const ssize_t length = ::readlink(from.constData(), text.data(), size_t(text.size()));
        if (length < 0 || length >= text.size()) {
            note(problems, shown, systemReason(length < 0 ? errno : ENAMETOOLONG));
            return false;
        }
        text.truncate(length);
        if (::symlink(text.constData(), to.constData()) != 0) {
            note(problems, shown, systemReason(errno));
            return false;
        }
        return true;
    }
    if (S_ISREG(st.st_mode)) {
        QFile file(source);
        if (file.copy(target))
            return true;
        note(problems, shown, file.errorString());
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        note(problems, shown, localizedString(QStringLiteral("msg.notCopiedSpecialFile")));
        return false;
    }
    if (::mkdir(to.constData(), 0777) != 0) {
        note(problems, shown, systemReason(errno));
        return false;
    }
    QDir folder(source);
    const QStringList names = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (names.isEmpty() && !folder.isReadable()) {
        note(problems, shown, systemReason(EACCES));
        return false;
    }
    bool ok = true;
    for (const QString& name : names)
        ok = copyOne(pathByAppendingComponent(source, name), pathByAppendingComponent(target, name),
                     shown + QLatin1Char('/') + name, problems) && ok;
    return ok;
}

}  // namespace

FileInfoPtr newItemRecord(const QString& path)
{
    auto record = std::make_shared<FileInfo>();
    record->m_strFilePath = path;
    const QFileInfo info(path);
    if (ZipManager::isArchiveFilePackage(path))
        record->m_iType = OperateFileType::LocalArchiveFile;
    else if (info.isDir())
        record->m_iType = OperateFileType::LocalDirectory;
    else
        record->m_iType = OperateFileType::LocalNormalFile;
    record->m_strModifyDateTime = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    record->m_dwSize = info.isDir() ? 0 : info.size();
    return record;
}

bool copyItemTo(const QString& source, const QString& target, ItemProblems* problems)
{
    return copyOne(source, target, globalGetNameOfFilePath(source), problems);
}

QString transferItemInto(bool move, const QString& source, const QString& folder, ItemProblems* problems)
{
    if (source.isEmpty() || folder.isEmpty())
        return QString();
    if (globalIsTheSamePath(globalGetParentDirectoryPath(QDir::cleanPath(source)), folder))
        return QString();
    const QString name = globalGetNameOfFilePath(source);
    if (move) {
        const QString target = moveToFreeName(source, folder, name);
        if (target.isEmpty())
            note(problems, name, localizedString(QStringLiteral("msg.notMovedItem")));
        return target;
    }
    QString freeName;
    if (!globalGetUsableNameInDirectory(folder, name, freeName)) {
        note(problems, name, localizedString(QStringLiteral("msg.notCopiedItem")));
        return QString();
    }
    const QString target = pathByAppendingComponent(folder, freeName);
    copyItemTo(source, target, problems);
    // A folder copied in part is there, with what could be copied.
    return QFileInfo::exists(target) || QFileInfo(target).isSymLink() ? target : QString();
}
