// The toolbar's File, Extract and Compress menus and the actions behind their items.

#include "browser/archive_view_controller.h"
#include "model/settings_records.h"
#include "model/strings.h"
#include "shell/main_view.h"
#include "shell/main_window.h"
#include "shell/selection_state.h"
#include "shell/toolbar_launchers.h"
#include "shell/toolbar_menus.h"

#include <QMenu>
#include <QToolButton>

namespace {

QString msg(const char* key)
{
    return localizedString(QLatin1String(key));
}

}  // namespace

void MainWindowController::popUp(QMenu* menu, QToolButton* button)
{
    // Under the button, as a toolbar's drop-down menu opens.
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

void MainWindowController::clickViewButton()
{
    m_sFileMenu->clear();
    m_sFileMenu->addAction(msg("msg.open..."), this, &MainWindowController::openFileMain);
    if (g_sArchiveViewController && g_sArchiveViewController->isSupportAddFunction()) {
        m_sFileMenu->addSeparator();
        m_sFileMenu->addAction(msg("msg.add..."), this, &MainWindowController::addFileMain);
    }
    m_sFileMenu->addSeparator();
    m_sFileMenu->addAction(msg("msg.close"), this, &MainWindowController::closeFileMain);
    popUp(m_sFileMenu, m_fileButton);
}

void MainWindowController::clickUncompressButton()
{
    if (!g_sCurSelectTableInfo.sSelectItems || g_sCurSelectTableInfo.sSelectItems->isEmpty())
        return;
    m_ctrlUncompressMenu->clear();
    auto* submenu = new QMenu(selectionMenuTitle(QStringLiteral("msg.extract"),
                                                 getSelectItemMenuShowText(g_sCurSelectTableInfo)),
                              m_ctrlUncompressMenu);
    submenu->addAction(msg("msg.extractDefault"), this, &MainWindowController::uncompresAsDefaultMain);
    submenu->addAction(msg("msg.extractDeskstop"), this, &MainWindowController::uncompresAsDesktopMain);
    submenu->addAction(msg("msg.extract..."), this, &MainWindowController::uncompresAsCustomMain);
    m_ctrlUncompressMenu->addMenu(submenu);
    popUp(m_ctrlUncompressMenu, m_uncompressButton);
}

QMenu* MainWindowController::getCompressMenuItem()
{
    auto* submenu = new QMenu(selectionMenuTitle(QStringLiteral("msg.compress"),
                                                 getSelectItemMenuShowText(g_sCurSelectTableInfo)),
                              m_ctrlCompressMenu);
    submenu->addAction(msg("msg.compressDefault"), this, &MainWindowController::compressAsDefaultMain);
    submenu->addAction(msg("msg.compressDesktop"), this, &MainWindowController::compressAsDesktopMain);
    submenu->addAction(msg("msg.compress..."), this, &MainWindowController::compressAsCustomMain);
    return submenu;
}

QMenu* MainWindowController::getPackageMenuItem()
{
    auto* submenu = new QMenu(selectionMenuTitle(QStringLiteral("msg.package"),
                                                 getSelectItemMenuShowText(g_sCurSelectTableInfo)),
                              m_ctrlCompressMenu);
    submenu->addAction(msg("msg.packageDefault"), this, &MainWindowController::packageAsDefaultMain);
    submenu->addAction(msg("msg.packageDesktop"), this, &MainWindowController::packageAsDesktopMain);
    submenu->addAction(msg("msg.package..."), this, &MainWindowController::packageAsCustomMain);
    return submenu;
}

void MainWindowController::clickCompressButton()
{
    if (!g_sCurSelectTableInfo.sSelectItems || g_sCurSelectTableInfo.sSelectItems->isEmpty())
        return;
    m_ctrlCompressMenu->clear();
    m_ctrlCompressMenu->addMenu(getCompressMenuItem());
    m_ctrlCompressMenu->addMenu(getPackageMenuItem());
    popUp(m_ctrlCompressMenu, m_compressButton);
}

std::optional<QStringList> MainWindowController::selectedPaths() const
{
    if (!g_sCurSelectTableInfo.isComplete())
        return std::nullopt;
    QStringList paths;
    globalGetFileFromTreeItem(*g_sCurSelectTableInfo.sSelectItems, paths);
    return paths;
}

namespace {

void launch(const ToolbarLaunchers::Paths& launcher, const std::optional<QStringList>& paths)
{
    if (paths && launcher)
        launcher(*paths);
}

}  // namespace

void MainWindowController::compressAsDefaultMain() { launch(toolbarLaunchers().compressAsDefault, selectedPaths()); }
void MainWindowController::compressAsDesktopMain() { launch(toolbarLaunchers().compressAsDesktop, selectedPaths()); }
void MainWindowController::packageAsDefaultMain() { launch(toolbarLaunchers().packageAsDefault, selectedPaths()); }
void MainWindowController::packageAsDesktopMain() { launch(toolbarLaunchers().packageAsDesktop, selectedPaths()); }
void MainWindowController::uncompresAsDefaultMain() { launch(toolbarLaunchers().uncompressAsDefault, selectedPaths()); }
void MainWindowController::uncompresAsDesktopMain() { launch(toolbarLaunchers().uncompressAsDesktop, selectedPaths()); }

void MainWindowController::compressAsCustomMain()
{
    // The dialog hangs from the main view, whichever pane holds the selection.
    if (const auto paths = selectedPaths(); paths && toolbarLaunchers().compressAsCustom)
        toolbarLaunchers().compressAsCustom(m_mainView, *paths, CompressViewSetModel::compress);
}

void MainWindowController::packageAsCustomMain()
{
    if (const auto paths = selectedPaths(); paths && toolbarLaunchers().compressAsCustom)
        toolbarLaunchers().compressAsCustom(m_mainView, *paths, CompressViewSetModel::package);
}

void MainWindowController::uncompresAsCustomMain()
{
    // The panel hangs from the pane where the items were selected, and opens at the last folder used.
    if (const auto paths = selectedPaths(); paths && toolbarLaunchers().uncompressAsCustom)
        toolbarLaunchers().uncompressAsCustom(g_sCurSelectTableInfo.sViewController, *paths,
                                              _G_.sUserLastSelect.strUncompressStorePath, false);
}

void MainWindowController::clickTestButton()
{
    // The path is taken now: a later change of selection does not change what is tested.
    const std::optional<QStringList> paths = selectedPaths();
    if (paths && !paths->isEmpty() && toolbarLaunchers().testArchive)
        toolbarLaunchers().testArchive(this, paths->first());
}

void MainWindowController::openFileMain()
{
    // The browser's own open panel, a sheet on this window: the chosen items become its list.
    if (g_sArchiveViewController)
        g_sArchiveViewController->clickChooseButton();
}

void MainWindowController::addFileMain()
{
    if (toolbarLaunchers().addFilesToList)
        toolbarLaunchers().addFilesToList();
}

void MainWindowController::closeFileMain()
{
    if (g_sArchiveViewController)
        g_sArchiveViewController->closeContentView();
}
