/*
 * Records which files make up an archive on disk, each with its stat identity, and later re-stats
 * them to tell whether the record still matches. A numbered volume is captured as the unbroken run
 * of its set from .001, plus the first number found missing; files the engine reports opening or
 * seeking afterwards are merged in. A mutex-guarded, process-wide table maps each unpacked inner
 * tar to the identity its compressed archive had, so any thread can ask whether that tar is still
 * valid.
 */
#include "operations/archive_identity.h"

#include "engine/zip_engine.h"
#include "model/number_characters.h"
#include "services/path_strings.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <mutex>

namespace {

bool identityOf(const QString& path, posix::FileIdentity& identity)
{
    return posix::fileIdentityOf(QFile::encodeName(path).constData(), identity);
}

// lstat rather than stat, so a dangling link or any other entry at an absent volume's name still
// counts as having appeared.
bool existsAsAnything(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// The number is padded to at least three digits: set "a.zip" with 7 gives "a.zip.007", and 1000
// gives "a.zip.1000".
QString volumeName(const QString& setName, unsigned number)
{
    return setName + QStringLiteral(".%1").arg(number, 3, 10, QLatin1Char('0'));
}

struct InnerTars {
    std::mutex mutex;
    QHash<QString, ArchiveIdentity> sources;
};

InnerTars& innerTars()
{
    static InnerTars tars;
    return tars;
}

}  // namespace

ArchiveIdentity ArchiveIdentity::of(const QString& strArchivePath)
{
    ArchiveIdentity identity;
    posix::FileIdentity file;
    if (strArchivePath.isEmpty() || !identityOf(strArchivePath, file))
        return identity;
    // A set is read from its first volume on, as far as the numbers run without a gap; a numbered file
    // outside such a set is an archive of its own.
    if (isVolumeNumber(lastExtensionNoDot(strArchivePath))) {
        const QString setName = nameNoLastExtension(strArchivePath);
        ArchiveIdentity set;
        bool member = false;
        unsigned number = 1;
        posix::FileIdentity volume;
        for (;; ++number) {
            const QString name = volumeName(setName, number);
            if (!identityOf(name, volume))
                break;
            // The named file must lie within the unbroken run: with .001 and .002 present but no
            // .003, opening ".005" finds no membership and falls back to the single file.
            member = member || name == strArchivePath;
            set.m_files.emplace_back(name, volume);
        }
        // The first missing number is kept, so a volume added after the set later makes the
        // identity stale.
        set.m_sAbsent << volumeName(setName, number);
        if (member)
            return set;
    }
    identity.m_files.emplace_back(strArchivePath, file);
    return identity;
}

bool ArchiveIdentity::isCurrent() const
{
    if (m_files.empty())
        return false;
    for (const auto& [path, identity] : m_files) {
        posix::FileIdentity now;
        if (!identityOf(path, now) || now != identity)
            return false;
    }
    for (const QString& absent : m_sAbsent)
        if (existsAsAnything(absent))
            return false;
    return true;
}

void ArchiveIdentity::coverOpenedFiles(const QStringList& sFiles, const QStringList& sAbsent)
{
    if (m_files.empty())
        return;
    // A set may have thousands of volumes: each is looked up once, not against every other.
    QSet<QString> known;
    known.reserve(qsizetype(m_files.size() + sFiles.size()));
    for (const auto& file : m_files)
        known.insert(file.first);
    m_files.reserve(m_files.size() + size_t(sFiles.size()));
    for (const QString& path : sFiles) {
        posix::FileIdentity identity;
        if (known.contains(path))
            continue;
        known.insert(path);
        // A volume gone already is no part of the archive as it was read: the identity never matches.
        if (!identityOf(path, identity))
            identity = {};
        m_files.emplace_back(path, identity);
    }
    // Absent names are merged without duplicates, in the order they were first seen.
    QSet<QString> absent(m_sAbsent.cbegin(), m_sAbsent.cend());
    for (const QString& path : sAbsent)
        if (!absent.contains(path)) {
            absent.insert(path);
            m_sAbsent << path;
        }
}

void coverFilesOpenedByLastCommand(ArchiveIdentity& identity)
{
    const ZipOpenedFiles opened = ZipCommandOpenedFiles();
    QStringList files;
    QStringList absent;
    for (const std::string& file : opened.files)
        files << QFile::decodeName(QByteArray::fromStdString(file));
    for (const std::string& file : opened.absent)
        absent << QFile::decodeName(QByteArray::fromStdString(file));
    identity.coverOpenedFiles(files, absent);
}

void noteInnerTarSource(const QString& strTarPath, const ArchiveIdentity& source)
{
    if (strTarPath.isEmpty())
        return;
    InnerTars& tars = innerTars();
    std::lock_guard lock(tars.mutex);
    tars.sources.insert(strTarPath, source);
}

void forgetInnerTar(const QString& strTarPath)
{
    InnerTars& tars = innerTars();
    std::lock_guard lock(tars.mutex);
    tars.sources.remove(strTarPath);
}

bool isInnerTarCurrent(const QString& strTarPath)
{
    ArchiveIdentity source;
    {
        InnerTars& tars = innerTars();
        std::lock_guard lock(tars.mutex);
        // The entry is copied under the lock and checked outside it, so the stat calls never hold
        // the mutex; an unnoted path yields an empty identity, which is never current.
        source = tars.sources.value(strTarPath);
    }
    return source.isCurrent();
}
