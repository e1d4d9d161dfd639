#include "shell/toolbar_launchers.h"

#include "browser/archive_view_controller.h"
#include "dialogs/compress_view_controller.h"
#include "model/strings.h"
#include "operations/compress_launchers.h"
#include "operations/extract_launchers.h"
#include "operations/launcher_services.h"
#include "operations/operation_results.h"
#include "operations/zip_manager.h"
#include "shell/test_archive_action.h"

#include <QPointer>

ToolbarLaunchers& toolbarLaunchers()
{
    static ToolbarLaunchers launchers;
    return launchers;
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
    l.testArchive = &globalTestArchiveFile;
    // A launcher's wait follows the view the user chose in: gone with its window, it is not used.
    setViewTracker([](QWidget* view) -> std::function<QWidget*()> {
        return [followed = QPointer<QWidget>(view)] { return followed.data(); };
    });
    l.addFilesToList = [] {
        if (g_sArchiveViewController)
            g_sArchiveViewController->chooseNewFilesAddToTable();
    };

    setCompressDialogOpener([](QWidget* on, const QStringList& paths, CompressViewSetModel mode) {
        auto* dialog = new CompressViewController(on);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setModel(mode);
        dialog->setCompressFilePath(paths);
        // Acts that waited for a job hold back while the dialog is up.
        std::shared_ptr<void> hold = ZipManager::share().holdWaitingActs();
        QObject::connect(dialog, &QDialog::finished, dialog, [hold]() mutable { hold.reset(); });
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
