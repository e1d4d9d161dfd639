/*
 * Decides whether a file counts as runnable: an existing non-folder with any execute bit, or one
 * whose type, guessed by extension or by content, is or inherits one of the listed program, script
 * or desktop-entry types.
 */
#include "services/runnable_files.h"

#include <QFileInfo>
#include <QMimeDatabase>

bool isRunnableFile(const QString& strPath)
{
    const QFileInfo fi(strPath);
    if (!fi.exists() || fi.isDir())
        return false;
    // Any one of the three execute bits is enough, whatever the content.
    if (fi.permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther))
        return true;
    static const char* const kRunnable[] = {
        "application/x-executable",     "application/x-pie-executable", "application/x-sharedlib",
        "application/x-shellscript",    "application/x-desktop",        "application/x-ms-dos-executable",
        "application/x-msdownload",     "application/x-msi",            "application/x-java-archive",
        "application/x-perl",           "text/x-python",                "text/x-python3",
        "application/x-ruby",           "application/javascript",       "application/x-appimage",
        "application/vnd.microsoft.portable-executable", "application/x-executable-script",
        "text/x-script",                "application/x-csh",            "application/x-php",
    };
    QMimeDatabase db;
    // Both guesses are checked, so a script with an unlisted extension is still caught by its
    // content, and a listed extension counts even when the content says otherwise.
    const QMimeType byName = db.mimeTypeForFile(fi, QMimeDatabase::MatchExtension);
    const QMimeType byContent = db.mimeTypeForFile(fi, QMimeDatabase::MatchContent);
    for (const char* name : kRunnable) {
        const QString type = QString::fromLatin1(name);
        if (byName.inherits(type) || byContent.inherits(type))
            return true;
    }
    return false;
}
