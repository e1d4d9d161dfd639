/*
 * Bridges file URLs and paths to the platform comment store: reads go straight through,
 * setFinderComment cleans the path before writing, a refused write prints the store's text, and
 * the path-based reader wraps the path as a file URL.
 */
#include "services/finder_comments.h"

#include "platform/comment_store.h"
#include "services/file_system_calls.h"

std::optional<QString> finderComment(const QUrl& url)
{
    if (!url.isLocalFile())
        return std::nullopt;
    return platform::commentStore().readComment(url.toLocalFile());
}

bool setFinderComment(const QUrl& url, const std::optional<QString>& comment)
{
    // An absent value is refused here rather than clearing the comment.
    if (!url.isLocalFile() || !comment)
        return false;
    return executeUpdateCommentScript(services::fs::cleanPath(url.toLocalFile()), *comment);
}

bool executeUpdateCommentScript(const QString& strFilePath, const QString& strComment)
{
    QString error;
    if (platform::commentStore().writeComment(strFilePath, strComment, &error))
        return true;
    services::fs::printLine(error);
    return false;
}

QString globalGetFinderComment(const QString& strFilePath)
{
    return finderComment(QUrl::fromLocalFile(strFilePath)).value_or(QString());
}
