/*
 * Holds the run's list of workspace folders, loads it from and stores it in the settings store,
 * and splits a row's path into the two parts the archive pane takes.
 */
#include "workspace/workspace_roots.h"

#include "model/settings_keys.h"
#include "model/settings_store.h"
#include "services/file_queries.h"
#include "services/path_strings.h"

QStringList g_sWorkspaceDirs;

QStringList loadWorkspaceDirs()
{
    return settingsStore().stringList(UserWorkspaceDirKey::groupkey).value_or(QStringList{});
}

void saveWorkspaceDirs()
{
    settingsStore().setStringList(UserWorkspaceDirKey::groupkey, g_sWorkspaceDirs);
    // Flushes the write at once rather than leaving it to the store.
    settingsStore().synchronize();
}

bool isDirectoryInWorkspaceDir(const QString& strDirectory)
{
    for (const QString& dir : g_sWorkspaceDirs)
        if (globalIsSameDirectory(dir, strDirectory))
            return true;
    return false;
}

void getSplitFilePath(const QString& strPath, const QString& strWorkspacePath, QString& strRootPath,
                      QString& strSubPath)
{
    if (strWorkspacePath == QLatin1String("/")) {
        if (strPath == QLatin1String("/")) {
            strRootPath.clear();
            strSubPath = strPath;
            return;
        }
        strRootPath = QStringLiteral("/");
    } else {
        strRootPath = globalGetParentDirectoryPath(strWorkspacePath);
    }
    // strPath must begin with the root part, and the sub part is whatever follows it: root "/"
    // with "/var/a.zip" gives "var/a.zip".
    strSubPath = strPath.mid(strRootPath.size());
}
