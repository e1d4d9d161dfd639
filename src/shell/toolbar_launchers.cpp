#include "shell/toolbar_launchers.h"

#include "browser/archive_view_controller.h"
#include "browser/result_rows.h"
#include "dialogs/compress_view_controller.h"
#include "itemviews/name_editing.h"
#include "model/strings.h"
#include "operations/compress_launchers.h"
#include "operations/extract_launchers.h"
#include "operations/launcher_services.h"
#include "operations/operation_results.h"
#include "shell/selection_state.h"
#include "shell/test_archive_action.h"
#include "workspace/workspace_view_controller.h"

#include <QDir>

#include <algorithm>

ToolbarLaunchers& toolbarLaunchers()
{
    static ToolbarLaunchers launchers;
    return launchers;
}

// The test action's rename, through a row that shows the file, so that the rows follow: the row of the pane
// the toolbar acts on first (where the user chose the file), else the archive pane's or the workspace's;
// the file's rows in the other pane then follow the new name. The pane tells the user itself when the
// rename fails. False when no row shows the file.
static bool renameInPanes(const QString& strOldPath, const QString& strNewName)
{
    struct Row {
        ZipOutlineView* view;
        TreeItemPtr item;
    };
    QList<Row> rows;
    ArchiveViewController* archive = g_sArchiveViewController;
    if (archive && archive->m_model)
        if (const TreeItemPtr item = globalFindTreeItemFromTable(archive->m_model->showItem(),
                                                                 archive->m_sViewContentInfo.strContentPath, strOldPath))
            rows.append({archive->m_ctrlArchiveTable, item});
    WorkspaceViewController* workspace = g_sWorkspaceViewController;
    if (workspace)
        for (const TreeItemPtr& item : workspace->rowsShowing({QDir::cleanPath(strOldPath)}))
            rows.append({workspace->m_ctrlWorkspaceTable, item});
    if (rows.isEmpty())
        return false;
    std::stable_partition(rows.begin(), rows.end(),
                          [](const Row& row) { return g_sCurSelectTableInfo.sOutlineView == row.view; });
    const Row& chosen = rows.first();
    const bool renamed = workspace && chosen.view == workspace->m_ctrlWorkspaceTable
                             ? workspace->renameRow(chosen.item, strNewName)
                             : globalEditTableItemText(chosen.view, chosen.item, strNewName);
    if (!renamed)
        return true;
    const QString newPath = chosen.item->getItemData()->m_strFilePath;
    for (qsizetype i = 1; i < rows.size(); ++i)
        globalFollowRenamedRow(rows[i].view, rows[i].item, newPath);
    return true;
}

void installToolbarLaunchers()
{
    ToolbarLaunchers& l = toolbarLaunchers();
    l.compressAsDefault = &globalCompressAsDefault;
    l.compressAsDesktop = &globalCompressAsDesktop;
    l.packageAsDefault = &globalPackageAsDefault;
    l.packageAsDesktop = &globalPackageAsDesktop;
    l.uncompressAsDefault = &globalUncompressAsDefault;
    l.uncompressAsDesktop = &globalUncompressAsDesktop;
    l.compressAsCustom = &globalCompressAsCustom;
    l.uncompressAsCustom = [](QWidget* on, const QStringList& paths, const QString& folder, bool grant) {
        globalUncompressAsCustom(on, paths, folder, grant);
    };
    l.testArchive = [](QWidget* window, const QString& path) { globalTestArchiveFile(window, path, &renameInPanes); };
    l.addFilesToList = [] {
        if (g_sArchiveViewController)
            g_sArchiveViewController->addAtMenu();
    };

    setCompressDialogOpener([](QWidget* on, const QStringList& paths, CompressViewSetModel mode) {
        auto* dialog = new CompressViewController(on);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setModel(mode);
        dialog->setCompressFilePath(paths);
        dialog->open();
    });
    // The dialog's Choose button: the launchers' folder panel, which keeps a grant for the folder and
    // lets through only a folder that may be written.
    CompressViewController::setFolderChooser([](QWidget* sheet, std::function<void(const QString&)> chosen) {
        if (FolderPicker* picker = folderPicker())
            picker->chooseFolder(FolderPanelRequest{sheet, {}, localizedString(QStringLiteral("msg.choose"))},
                                 std::move(chosen));
    });
    CompressViewController::setResultHandler(
        [](const std::shared_ptr<CompressResult>& result, bool compress) { globalProcessCompressResult(result, compress); });
}
