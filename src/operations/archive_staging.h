#pragma once

#include <QString>
#include <QStringList>

// Where the compress job has the engine write a new archive: a hidden staging folder in the archive's
// destination, noted for the next start before it is made. A run killed while the engine writes then
// leaves nothing that the next start does not remove, the engine's partial file included; a complete
// archive is moved out to its free name beside the folder, never over anything.
class ArchiveStaging {
public:
    // Makes the staging folder in `folder` for an archive of `sources`. When the folder lies inside a
    // source folder, the staging folder would be read into the archive as one of its items: the
    // engine then writes in place, as without staging. False, with the reason in `error`, when the
    // folder could not be made.
    bool prepare(const QString& folder, const QStringList& sources, int& error);

    // The path to hand to the engine for an archive that is to be called `name` in the folder. In
    // place that is already the first free path for the name (with `volumes`, for every volume of the
    // set): the engine updates an archive that it finds at its path, and an archive of the user's
    // that bears the name must stay as it is.
    QString writePath(const QString& name, bool volumes);

    // Moves the written archive (or every volume of the set) out to the first free path for `name` in
    // the folder and removes the staging folder. The path the archive (its first volume's set name)
    // got; empty, with the reason in `error`, when it could not be moved (the archive stays staged and
    // goes with `discard`). In place, the path `writePath` gave.
    QString publish(const QString& name, bool volumes, int& error);

    // Removes the staging folder with whatever the engine left in it.
    void discard();

    // A text of the engine's that names the staging folder, as the user knows the place.
    QString shownAsDestination(const QString& text) const;

private:
    QString m_folder;
    QString m_staging;  // empty when the engine writes in place
    QString m_inPlacePath;
};
