/*
 * Checks sources before they are archived. One check walks each source, including a folder's whole
 * tree, and lists the sources that hold any item the access query denies. The other gives an
 * item-problem line for a source that cannot supply anything. Both rely on the platform access
 * query instead of opening files.
 */
#include "operations/source_check.h"

#include "model/item_problems.h"
#include "model/strings.h"
#include "platform/access_query.h"
#include "services/path_strings.h"

#include <QDirIterator>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace {

using platform::AccessQuery;

bool isReadableItem(const QFileInfo& item)
{
    // A symbolic link counts as readable without asking the access query, whatever it points to.
    if (item.isSymLink())
        return true;
    // A folder needs search permission as well as read permission, so that its entries can be
    // reached.
    if (item.isDir())
        return platform::accessQuery().allows(item.filePath(), AccessQuery::MayRead | AccessQuery::MaySearch);
    if (item.isFile())
        return platform::accessQuery().allows(item.filePath(), AccessQuery::MayRead);
    // Anything that is neither a link, a folder nor a regular file counts as unreadable.
    return false;
}

bool isFullyReadable(const QString& source)
{
    const QFileInfo top(source);
    if (!top.exists() && !top.isSymLink())
        return false;
    if (!isReadableItem(top))
        return false;
    // Links to folders are not descended into.
    if (top.isSymLink() || !top.isDir())
        return true;
    QDirIterator it(source, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        // The first unreadable entry ends the walk for this source.
        if (!isReadableItem(it.fileInfo()))
            return false;
    }
    return true;
}

}  // namespace

QStringList sourcesNotFullyReadable(const QStringList& sources)
{
    QStringList incomplete;
    for (const QString& source : sources) {
        if (!isFullyReadable(source))
            incomplete << source;
    }
    return incomplete;
}

QString reasonNothingArchivable(const QString& source)
{
    const QFileInfo item(source);
    QString reason;
    // A missing path gets the system's ENOENT text; a link or folder gets an empty result, as does
    // a readable file.
    if (!item.exists() && !item.isSymLink())
        reason = QString::fromLocal8Bit(std::strerror(ENOENT));
    else if (item.isSymLink() || item.isDir())
        return {};
    else if (!item.isFile())
        reason = localizedString(QStringLiteral("msg.sourceHoldsNoContent"));
    else if (!platform::accessQuery().allows(source, AccessQuery::MayRead))
        reason = QString::fromLocal8Bit(std::strerror(EACCES));
    else
        return {};
    return ItemProblem{globalGetNameOfFilePath(source), reason}.line();
}
