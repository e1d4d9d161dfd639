#pragma once

// Which archive a copy belongs to. The browser keeps copies of what it read from the archive it shows
// (entries extracted for viewing, the inner tar of a compressed tar) and uses them again instead of
// reading the archive anew; a copy may stand in for the archive only while the archive is the file it
// was when the copy was made. That is told as the engine tells whether its kept archive may be taken
// again (posix/file_identity.h): every file of the archive, each volume of a numbered set included,
// with its device, inode, size and both times, and the next volume number still missing. Checking
// costs one stat call per file.

#include "posix/file_identity.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class ArchiveIdentity {
public:
    // The archive at the path as it stands now: for a volume of a numbered set (".001", ".002", ...)
    // every volume of the set. Empty when the path names no regular file.
    static ArchiveIdentity of(const QString& strArchivePath);

    // Takes in the files the engine opened for the archive (the volumes a split zip or a RAR set read
    // beside the one named, which no name tells) and the volumes it looked for in vain: files not known
    // yet are looked at now.
    void coverOpenedFiles(const QStringList& sFiles, const QStringList& sAbsent);

    bool isEmpty() const { return m_files.empty(); }
    // The first file: the archive, or the first volume of its set.
    QString path() const { return m_files.empty() ? QString() : m_files.front().first; }
    // Whether every file is still the one it was, and no further volume has appeared since. An empty
    // identity is never current: a copy whose archive is unknown is not to be trusted.
    bool isCurrent() const;

private:
    std::vector<std::pair<QString, posix::FileIdentity>> m_files;
    QStringList m_sAbsent;
};

// Takes in the files the last engine command opened for the archive and those it looked for in vain
// (coverOpenedFiles), right after a listing of it (engine worker).
void coverFilesOpenedByLastCommand(ArchiveIdentity& identity);

// Inner tars unpacked from compressed tars, each with the compressed archive it came from as it was
// before it was unpacked. Any thread.
void noteInnerTarSource(const QString& strTarPath, const ArchiveIdentity& source);
void forgetInnerTar(const QString& strTarPath);
// Whether the inner tar may still stand in for its compressed archive: it was noted, and that archive
// has not changed since.
bool isInnerTarCurrent(const QString& strTarPath);
