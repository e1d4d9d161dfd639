/*
 * Works out where the compress job has the engine write a new archive and moves the result out
 * afterwards; prepare must run first, since it sets m_folder and decides whether m_staging is used
 * at all. writePath then gives the engine its path, and publish or discard ends the run. With a
 * staging folder, publish moves the written files out and clears m_staging; in place, publish
 * returns the path writePath stored in m_inPlacePath.
 */
#include "operations/archive_staging.h"

#include "services/file_removal.h"
#include "services/free_names.h"
#include "services/path_strings.h"
#include "services/renaming.h"
#include "services/run_leftovers.h"

#include <QDir>

#include <cerrno>

namespace {

bool isSameOrInside(const QString& path, const QString& folder)
{
    // The added slash keeps a sibling from matching: "/a/bc" is not inside "/a/b".
    return path == folder || path.startsWith(folder + u'/');
}

}  // namespace

bool ArchiveStaging::prepare(const QString& folder, const QStringList& sources, int& error)
{
    error = 0;
    m_folder = QDir::cleanPath(folder);
    m_staging.clear();
    for (const QString& source : sources) {
        // Here the destination is tested against each source, so a source folder that holds the
        // destination sends the job in place, with m_staging left empty.
        if (isSameOrInside(m_folder, QDir::cleanPath(source)))
            return true;
    }
    m_staging = run_leftovers::makeStagingFolder(m_folder, run_leftovers::StagingKind::compress);
    if (m_staging.isEmpty()) {
        // errno may be 0 after a failed make, and 0 means success to callers, so EIO stands in.
        error = errno ? errno : EIO;
        return false;
    }
    return true;
}

QString ArchiveStaging::writePath(const QString& name, bool volumes)
{
    if (!m_staging.isEmpty())
        return pathByAppendingComponent(m_staging, name);
    // Kept so that publish, in place, can return the very path the engine wrote.
    m_inPlacePath =
        volumes ? services::firstFreeVolumeSetPath(m_folder, name) : globalGenerateOnlyOnePath(m_folder, name);
    return m_inPlacePath;
}

QString ArchiveStaging::publish(const QString& name, bool volumes, int& error)
{
    error = 0;
    if (m_staging.isEmpty()) {
        // publish before writePath in place has no path to give.
        if (m_inPlacePath.isEmpty())
            error = EINVAL;
        return m_inPlacePath;
    }
    // What the engine wrote: the archive, or its volumes "name.001", "name.002", ...
    QStringList written;
    for (const QString& entry : QDir(m_staging).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                           QDir::NoDotAndDotDot, QDir::Name)) {
        // With volumes, "a.7z" takes "a.7z.001", "a.7z.002" and any other "a.7z." entry; without,
        // only the exact name.
        if (volumes ? entry.startsWith(name + u'.') : entry == name)
            written << entry;
    }
    if (written.isEmpty()) {
        error = ENOENT;
        return QString();
    }
    // The free name is looked for again at each try: something may take it between the look and the move.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString target = volumes ? services::firstFreeVolumeSetPath(m_folder, name)
                                       : globalGenerateOnlyOnePath(m_folder, name);
        if (target.isEmpty()) {
            error = EINVAL;
            return QString();
        }
        QStringList moved;
        int failure = 0;
        for (const QString& entry : written) {
            // The staged entry's suffix goes after the new name: entry "a.7z.002" under name
            // "a.7z" keeps ".002".
            const QString to = target + entry.mid(name.size());
            failure = services::renameNoReplace(pathByAppendingComponent(m_staging, entry), to);
            if (failure != 0)
                break;
            moved << entry;
        }
        if (failure == 0) {
            globalRemoveItem(m_staging);
            m_staging.clear();
            return target;
        }
        // A set is moved whole or not at all.
        for (const QString& entry : moved)
            services::renameNoReplace(target + entry.mid(name.size()), pathByAppendingComponent(m_staging, entry));
        // Only a name taken meanwhile is worth a new try; any other error ends publish with the
        // files staged.
        if (failure != EEXIST) {
            error = failure;
            return QString();
        }
    }
    // All 100 tries found their target taken.
    error = EEXIST;
    return QString();
}

void ArchiveStaging::discard()
{
    if (!m_staging.isEmpty())
        globalRemoveItem(m_staging);
    m_staging.clear();
}

QString ArchiveStaging::shownAsDestination(const QString& text) const
{
    if (m_staging.isEmpty())
        return text;
    QString shown = text;
    // Every "staging/" prefix in the text becomes "folder/", so the path reads as the destination
    // the user chose.
    return shown.replace(m_staging + u'/', m_folder + u'/');
}
