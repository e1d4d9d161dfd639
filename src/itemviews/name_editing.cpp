#include "itemviews/name_editing.h"

#include "dialogs/alerts.h"
#include "itemviews/outline_view.h"
#include "model/strings.h"
#include "services/local_file_attributes.h"
#include "services/path_strings.h"
#include "services/file_system_calls.h"
#include "services/renaming.h"

#include <QFile>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPointer>

#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

TreeItemRows* rowsOf(ZipOutlineView* view)
{
    return view ? dynamic_cast<TreeItemRows*>(view->model()) : nullptr;
}

// The row shows its record again, leaves editing and becomes the only selection.
void closeEditedRow(ZipOutlineView* view, const TreeItemPtr& item)
{
    TreeItemRows* rows = rowsOf(view);
    if (!rows)
        return;
    const QModelIndex index = rows->indexOfTreeItem(item);
    globalSetTableTextEditable(view, index, false);
    rows->reloadTreeItem(item);
    if (index.isValid() && view->selectionModel()) {
        view->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    }
}

// The row shows the name stored in its record again: what was typed is dropped.
void restoreEditTableItemText(ZipOutlineView* sOutlineView, const TreeItemPtr& sEditItem)
{
    if (TreeItemRows* rows = rowsOf(sOutlineView))
        rows->reloadTreeItem(sEditItem);
}

// A rename was refused: the row shows the name of its record again, one alert tells why, and the rename
// is over. The cell has closed already (its end is what brought the name here), so the alert taking
// the focus ends nothing further.
void refuse(ZipOutlineView* view, const TreeItemPtr& item, const QString& text)
{
    restoreEditTableItemText(view, item);
    globalPopupAlertMessageInSheetModal(view ? view->window() : nullptr, text);
}

// Something is at the path; a link counts as itself, so a dangling link takes its name too.
bool entryAt(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// Two paths that name one file: a case-only rename on a file system that ignores case.
bool sameFile(const QString& a, const QString& b)
{
    struct stat sa {}, sb {};
    return ::lstat(QFile::encodeName(a).constData(), &sa) == 0
           && ::lstat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev
           && sa.st_ino == sb.st_ino;
}

// The rows already read below a renamed folder still name the old folder: they follow it, so that a
// later action on one of them finds its file.
void movePathsBelow(const TreeItemPtr& folder, const QString& oldPath, const QString& newPath)
{
    std::vector<TreeItem*> stack{folder.get()};
    while (!stack.empty()) {
        TreeItem* item = stack.back();
        stack.pop_back();
        for (const TreeItemPtr& child : item->m_sChildItems) {
            if (const FileInfoPtr& info = child->getItemData();
                info && info->m_strFilePath.startsWith(oldPath + QLatin1Char('/')))
                info->m_strFilePath = newPath + info->m_strFilePath.mid(oldPath.size());
            stack.push_back(child.get());
        }
    }
}

// The renamed item's record (and the records of rows read below a renamed folder) take the new path, and
// the kind that the new name gives it.
void takeNewPath(const TreeItemPtr& item, const QString& newPath)
{
    const FileInfoPtr& info = item->getItemData();
    const QString oldPath = info->m_strFilePath;
    info->m_strFilePath = newPath;
    info->m_iType = globalGetLocalFilePathType(newPath);
    if (info->isDirectory())
        movePathsBelow(item, oldPath, newPath);
}

struct Follower {
    QPointer<QObject> owner;
    RenameFollower follow;
};

std::vector<Follower>& renameFollowers()
{
    static std::vector<Follower> followers;
    return followers;
}

}  // namespace

void globalSetTableTextEditable(ZipOutlineView* sOutlineView, const QModelIndex& iRow, bool bEditable)
{
    if (!sOutlineView || !iRow.isValid())
        return;
    const QModelIndex nameCell = iRow.siblingAtColumn(0);
    if (!bEditable) {
        sOutlineView->endNameEditing(nameCell);
        return;
    }
    QLineEdit* editor = sOutlineView->beginNameEditing(nameCell);
    if (!editor)
        return;
    const QString base = nameNoExtension(editor->text());
    if (!base.isEmpty())
        editor->setSelection(0, int(base.size()));
}

bool globalIsAcceptableItemName(const QString& strDirPath, const QString& strName)
{
    if (strName.isEmpty() || strName == QLatin1String(".") || strName == QLatin1String("..")
        || strName.contains(QLatin1Char('/')) || strName.contains(QChar(0)))
        return false;
    long limit = ::pathconf(QFile::encodeName(strDirPath).constData(), _PC_NAME_MAX);
    if (limit <= 0)
        limit = NAME_MAX;
    return QFile::encodeName(strName).size() <= limit;
}

QString globalRenameFailureText(const QString& strOldPath, const QString& strNewName, int iError)
{
    if (iError == EEXIST)
        return localizedString(QStringLiteral("msg.nameIsToken1")) + strNewName
               + localizedString(QStringLiteral("msg.nameIsToken2"));
    // The reason, as the system gives it, on a line of its own below the message.
    return localizedString(QStringLiteral("msg.renameFail")) + u'\n'
           + localizedString(QStringLiteral("msg.renameFailReason"))
                 .arg(globalGetNameOfFilePath(strOldPath), services::fs::errorText(iError));
}

bool globalEditTableItemText(ZipOutlineView* sOutlineView, const TreeItemPtr& sEditItem, const QString& strNewText)
{
    const FileInfoPtr info = sEditItem ? sEditItem->getItemData() : nullptr;
    if (!info) {
        closeEditedRow(sOutlineView, sEditItem);
        return false;
    }
    const QString oldPath = info->m_strFilePath;
    // Empty text: the old name comes back.
    if (strNewText.isEmpty()) {
        restoreEditTableItemText(sOutlineView, sEditItem);
        return false;
    }
    // The name as it was (a chosen dot-file's ".profile" too): nothing to do, nothing to tell.
    if (globalGetNameOfFilePath(oldPath) == strNewText)
        return false;
    // Nothing but an extension (".md", ".gitignore"): taken as a name it would hide the item, which then
    // drops out of the pane at its next read. Refused, and the user is told why, not left to wonder
    // where the typed name went.
    if (globalIsNeedRestoreDefaultText(strNewText)) {
        refuse(sOutlineView, sEditItem, localizedString(QStringLiteral("msg.nameOnlyExtension")));
        return false;
    }

    const QString folder = globalGetParentDirectoryPath(oldPath);
    if (!globalIsAcceptableItemName(folder, strNewText)) {
        refuse(sOutlineView, sEditItem, localizedString(QStringLiteral("msg.nameNotAllowed")));
        return false;
    }
    const QString newPath = pathByAppendingComponent(folder, strNewText);
    if (entryAt(newPath) && !sameFile(oldPath, newPath)) {
        refuse(sOutlineView, sEditItem, globalRenameFailureText(oldPath, strNewText, EEXIST));
        return false;
    }
    if (int error = 0; !globalRenamePath(oldPath, newPath, &error)) {
        refuse(sOutlineView, sEditItem, globalRenameFailureText(oldPath, strNewText, error));
        return false;
    }

    takeNewPath(sEditItem, newPath);
    closeEditedRow(sOutlineView, sEditItem);
    globalTellRenamed(oldPath, newPath);
    return true;
}

void globalFollowRenamedRow(ZipOutlineView* sOutlineView, const TreeItemPtr& sItem, const QString& strNewPath)
{
    if (!sItem || !sItem->getItemData())
        return;
    takeNewPath(sItem, strNewPath);
    restoreEditTableItemText(sOutlineView, sItem);
}

void globalAddRenameFollower(QObject* sOwner, RenameFollower follower)
{
    if (sOwner && follower)
        renameFollowers().push_back({sOwner, std::move(follower)});
}

void globalTellRenamed(const QString& strOldPath, const QString& strNewPath)
{
    std::vector<Follower>& followers = renameFollowers();
    std::erase_if(followers, [](const Follower& f) { return !f.owner; });
    // A copy: a follower may add or drop followers while it follows.
    const std::vector<Follower> now = followers;
    for (const Follower& f : now)
        if (f.owner)
            f.follow(strOldPath, strNewPath);
}
