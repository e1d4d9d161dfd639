/*
 * Decides whether a folder may be used and, when it may not, takes the user through the installed
 * access prompter. Both entry points first ask openingAnswer: an empty path is refused, a missing
 * path or one that passes globalCheckAccessPermission is allowed, and only the rest reach the
 * prompter. A readAndWrite request then gets a refusal message only. Other requests may reach
 * runGrantPanel, which stores a bookmark for the chosen folder and checks that folder again. With
 * no prompter installed, a line is printed and the answer is false.
 */
#include "services/access_verification.h"

#include "model/strings.h"
#include "platform/access_prompt.h"
#include "services/access_check.h"
#include "services/bookmark_manager.h"
#include "services/file_queries.h"
#include "services/file_system_calls.h"
#include "services/path_strings.h"

#include <QUrl>

using platform::AccessPrompter;

namespace {

enum class Opening { refuse, allow, ask };

Opening openingAnswer(const QString& path, ReadWriteAccess access)
{
    if (path.isEmpty())
        return Opening::refuse;
    if (!globalIsPathExist(path) || globalCheckAccessPermission(path, access))
        return Opening::allow;
    return Opening::ask;
}

AccessPrompter* prompter()
{
    AccessPrompter* p = platform::accessPrompter();
    if (!p)
        services::fs::printLine(QStringLiteral("No access prompter is installed; folder access not granted"));
    return p;
}

// The panel that lets the user choose exactly this folder; then the grant is stored and the
// chosen folder checked again.
bool runGrantPanel(AccessPrompter& ask, const QString& path, ReadWriteAccess access, bool* confirmed)
{
    // The panel's prompt is the folder's name followed by a localized sentence.
    const std::optional<QString> chosen =
        ask.chooseFolderToGrant(path, globalGetNameOfFilePath(path) + localizedString(QStringLiteral("msg.userChoosefolderAccess")),
                                localizedString(QStringLiteral("msg.grantPermission")));
    // No folder or an empty one means the user backed out: false, and the confirmed flag stays as
    // the caller set it.
    if (!chosen || chosen->isEmpty())
        return false;
    // The flag is set before the re-check, so the caller learns of a confirmed panel even when the
    // answer below is false.
    if (confirmed)
        *confirmed = true;
    // The grant is kept even when the re-check fails: it is the user's stated wish, and the
    // permissions may be changed later.
    BookmarkManager::share().storeBookmark({QUrl::fromLocalFile(*chosen)});
    // Only a local directory is checked again; any other chosen item is accepted as it is.
    if (!globalIsLocalDirectoryPath(*chosen))
        return true;
    if (globalCheckAccessPermission(*chosen, access))
        return true;
    ask.showAccessRefused(localizedString(QStringLiteral("msg.dirNoWritePermission")));
    return false;
}

// The permissions of a destination refuse writing: said plainly, with no grant on offer.
bool refuseDestination(AccessPrompter& ask, const QString& path)
{
    ask.showAccessRefused(globalFolderNotWritableText(path));
    return false;
}

}  // namespace

QString globalFolderNotWritableText(const QString& strDirPath)
{
    // The parent path, with any trailing separator removed, fills the second placeholder and the
    // folder's name the first.
    QString folder = globalGetParentDirectoryPath(strDirPath);
    removeLastPathSeparator(folder);
    return localizedString(QStringLiteral("msg.folderNotWritable")).arg(globalGetNameOfFilePath(strDirPath), folder);
}

QString globalDirNoWritePermissionText(const QString& strDirPath)
{
    return localizedString(QStringLiteral("msg.dirNoWritePermission")) + u'\n' + strDirPath;
}

bool globalVerifyGrantAccessOptional(const QString& strDirPath, ReadWriteAccess iReadWriteAccess)
{
    const Opening opening = openingAnswer(strDirPath, iReadWriteAccess);
    if (opening != Opening::ask)
        return opening == Opening::allow;
    AccessPrompter* ask = prompter();
    if (!ask)
        return false;
    // A readAndWrite request gets an explanation only, never the grant choice, since a grant
    // cannot widen what the permissions refuse.
    if (iReadWriteAccess == ReadWriteAccess::readAndWrite)
        return refuseDestination(*ask, strDirPath);
    const QString message = localizedString(QStringLiteral("msg.userChooseFolderBegin")) + globalGetNameOfFilePath(strDirPath)
                          + localizedString(QStringLiteral("msg.userChooseFolderEnd"));
    const AccessPrompter::Choice choice =
        ask->askHowToGrant(message, localizedString(QStringLiteral("msg.promptGrantAccessInfo")),
                           localizedString(QStringLiteral("msg.grantAccess")), localizedString(QStringLiteral("msg.fileAccess")),
                           localizedString(QStringLiteral("msg.cancel")));
    if (choice == AccessPrompter::Choice::Cancel)
        return false;
    // The settings are opened and false comes back at once; the caller must ask again after the
    // user changed them.
    if (choice == AccessPrompter::Choice::OpenFolderAccess) {
        ask->showFolderAccessSettings();
        return false;
    }
    return runGrantPanel(*ask, strDirPath, iReadWriteAccess, nullptr);
}

bool globalVerifyGrantAccess(const QString& strDirPath, ReadWriteAccess iReadWriteAccess, bool& bReGrantAccessFlag)
{
    bReGrantAccessFlag = false;
    const Opening opening = openingAnswer(strDirPath, iReadWriteAccess);
    if (opening != Opening::ask)
        return opening == Opening::allow;
    AccessPrompter* ask = prompter();
    // A missing prompter gives false through the last line; the flag then stays false, as it was
    // reset on entry.
    if (ask && iReadWriteAccess == ReadWriteAccess::readAndWrite)
        return refuseDestination(*ask, strDirPath);
    return ask && runGrantPanel(*ask, strDirPath, iReadWriteAccess, &bReGrantAccessFlag);
}
