/*
 * Names listed folders from the user's standard folders, with the root and the home prefix handled
 * specially.
 */
#include "settings/folder_show_name.h"

#include "model/strings.h"
#include "services/standard_folders.h"

UserFolders UserFolders::current()
{
    return {globalGetUserHomePath(), globalGetUserDesktopPath(), globalGetUserDownloadsPath(),
            globalGetUserDocumentsPath()};
}

QString getShowName(const QString& strPath, const UserFolders& folders)
{
    // The root gets its own localized name before any other check.
    if (strPath == QLatin1String("/"))
        return localizedString(QStringLiteral("msg.macHardDisk"));
    const struct {
        const QString& path;
        const char* key;
    } named[] = {
        {folders.strHome, "msg.homeFolder"},
        {folders.strDesktop, "msg.desktopFolder"},
        {folders.strDownloads, "msg.downloadFolder"},
        {folders.strDocuments, "msg.documentsFolder"},
    };
    for (const auto& n : named) {
        // A user folder with an empty path is skipped, so an empty strPath never matches it.
        if (!n.path.isEmpty() && strPath == n.path)
            return localizedString(QString::fromLatin1(n.key));
    }
    const QString& home = folders.strHome;
    // A home folder of "/" would make every path "inside" it; such paths are shown as they are.
    if (home.size() > 1 && strPath.size() > home.size() + 1 && strPath.startsWith(home)
        && strPath.at(home.size()) == QLatin1Char('/'))
        return QLatin1Char('~') + strPath.mid(home.size());
    return strPath;
}
