#pragma once

#include <QStringList>

// The sources of a compress request that cannot go into an archive completely: missing sources,
// files or folders (at any depth) that the user may not read, and special files (pipes, sockets,
// devices) that an archive cannot hold. Links count as archivable: they are stored as links.
// The engine skips such items with a warning and still succeeds, so the job uses this list to keep
// them out of what counts as archived (the "delete source" setting acts only on archived sources).
QStringList sourcesNotFullyReadable(const QStringList& sources);

// Why nothing at all of the source can go into an archive, as one line naming it ("pipe: ..."); empty
// when something of it can (a folder always gives at least itself, a link is stored as a link). Nothing
// is there, a file that may not be read, a pipe, socket or device: an archive of such sources alone
// would hold nothing, and that is no success.
QString reasonNothingArchivable(const QString& source);
