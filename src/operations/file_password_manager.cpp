/*
 * Keeps archive paths with a password each in one list behind a mutex, found by a linear scan over
 * cleaned paths. Giving a known path a new password overwrites the old one in place before
 * assigning, and the destructor wipes every password still held.
 */
#include "operations/file_password_manager.h"

#include "operations/password_store.h"

#include <QDir>

namespace {

QString cleaned(const QString& path)
{
    return path.isEmpty() ? QString() : QDir::cleanPath(path);
}

}  // namespace

FilePasswordManager::~FilePasswordManager()
{
    for (FilePasswordInfo& info : m_sFilePasswordArray)
        wipeString(info.strPassword);
}

// Both sides are cleaned on every comparison, so "/a/./x.7z" finds the pair stored as "/a/x.7z";
// stored paths keep the form they were given in.
qsizetype FilePasswordManager::indexOf(const QString& strFilePath) const
{
    // Linux names are case-sensitive: "/a/X.7z" and "/a/x.7z" are two archives with two passwords.
    const QString path = cleaned(strFilePath);
    for (qsizetype i = 0; i < m_sFilePasswordArray.size(); ++i)
        if (cleaned(m_sFilePasswordArray.at(i).strFilePath) == path)
            return i;
    return -1;
}

void FilePasswordManager::addFilePasswordInfo(const QString& strFilePath, const QString& strPassword)
{
    if (strFilePath.isEmpty())
        return;
    QMutexLocker lock(&m_mutex);
    const qsizetype at = indexOf(strFilePath);
    if (at < 0) {
        m_sFilePasswordArray.append({strFilePath, strPassword});
        return;
    }
    // A reference into the list, so the old password is wiped in the memory it occupies before the
    // assignment replaces it.
    QString& held = m_sFilePasswordArray[at].strPassword;
    wipeString(held);
    held = strPassword;
}

QString FilePasswordManager::getFilePasswordInfo(const QString& strFilePath) const
{
    if (strFilePath.isEmpty())
        return {};
    QMutexLocker lock(&m_mutex);
    const qsizetype at = indexOf(strFilePath);
    return at < 0 ? QString() : m_sFilePasswordArray.at(at).strPassword;
}

FilePasswordManager& g_sPasswordManager()
{
    // Destroyed at exit, which wipes what it still holds.
    static FilePasswordManager manager;
    return manager;
}
