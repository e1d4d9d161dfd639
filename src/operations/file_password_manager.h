#pragma once

// A list of archive paths with a password each, kept in memory for the run. Nothing is written to disk,
// logged or shown from it; a password that is replaced, and every password left when the list goes, is
// overwritten before its memory is released.

#include <QList>
#include <QMutex>
#include <QString>

struct FilePasswordInfo {
    QString strFilePath;
    QString strPassword;
};

class FilePasswordManager {
public:
    FilePasswordManager() = default;
    ~FilePasswordManager();
    FilePasswordManager(const FilePasswordManager&) = delete;
    FilePasswordManager& operator=(const FilePasswordManager&) = delete;

    // Gives the path this password: the pair of the same path (the same cleaned path, compared exactly)
    // takes it, or a new pair is added. An empty path changes nothing.
    void addFilePasswordInfo(const QString& strFilePath, const QString& strPassword);
    // The password of the path; empty for an empty path or one without a pair.
    QString getFilePasswordInfo(const QString& strFilePath) const;

private:
    // The index of the path's pair, or -1. The caller holds the lock.
    qsizetype indexOf(const QString& strFilePath) const;

    mutable QMutex m_mutex;
    QList<FilePasswordInfo> m_sFilePasswordArray;
};

// The one list of the run, made on first use.
FilePasswordManager& g_sPasswordManager();
