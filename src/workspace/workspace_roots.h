#pragma once

#include <QString>
#include <QStringList>

// The workspace folders of the run, in the order added. Mirrors the stored list "workspacedir";
// the pane's sort never reorders it. GUI thread only.
extern QStringList g_sWorkspaceDirs;

// The stored list (empty when there is none or the entry is not a list of texts).
QStringList loadWorkspaceDirs();
// Writes g_sWorkspaceDirs to the settings store and synchronizes it (its result is not used).
void saveWorkspaceDirs();

// True when the path names the same folder as one of the workspace folders: the same cleaned absolute
// path, compared exactly ("/d/Foo" and "/d/foo" are two folders; one trailing "/" does not count).
bool isDirectoryInWorkspaceDir(const QString& strDirectory);

// The two parts of a row's path that the archive pane is given: the root part is the parent of the
// workspace folder with its trailing "/" ("/" for a folder directly under "/"; empty for the folder "/"
// itself, whose sub part is then "/"), the sub part the rest of the row's path.
// /home/me/Projects with the row /home/me/Projects/App/x.7z gives "/home/me/" and "Projects/App/x.7z".
void getSplitFilePath(const QString& strPath, const QString& strWorkspacePath, QString& strRootPath,
                      QString& strSubPath);
