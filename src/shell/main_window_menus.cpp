// The toolbar's File, Extract and Compress menus and the actions behind their items.

#include "browser/archive_view_controller.h"
#include "itemviews/rebuilt_menus.h"
#include "model/settings_records.h"
#include "model/strings.h"
#include "operations/extract_launchers.h"
#include "services/standard_folders.h"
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

using Action = void (MainWindowController::*)();
struct Item {
    const char* key;
    Action action;
};

// A submenu titled with the key's text and the selection's name, holding the three items.
QMenu* selectionSubmenu(MainWindowController* window, QMenu* parent, const QString& titleKey, const Item (&items)[3])
{
    auto* submenu = new QMenu(selectionMenuTitle(titleKey, getSelectItemMenuShowText(g_sCurSelectTableInfo)), parent);
    for (const Item& item : items)
        submenu->addAction(msg(item.key), window, item.action);
    return submenu;
}

}  // namespace

void MainWindowController::popUp(QMenu* menu, QToolButton* button)
{
    // Under the button, as a toolbar's drop-down menu opens.
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

void MainWindowController::clickViewButton()
{
    emptyRebuiltMenu(m_sFileMenu);
    m_sFileMenu->addAction(msg("msg.open..."), this, &MainWindowController::openFileMain);
    // Add is offered while the browser shows the user's own list, and only where adding is installed.
    if (g_sArchiveViewController && g_sArchiveViewController->isSupportAddFunction() && toolbarLaunchers().addFilesToList) {
        m_sFileMenu->addSeparator();
        m_sFileMenu->addAction(msg("msg.add..."), this, &MainWindowController::addFileMain);
    }
    m_sFileMenu->addSeparator();
    m_sFileMenu->addAction(msg("msg.close"), this, &MainWindowController::closeFileMain);
    popUp(m_sFileMenu, m_ctrlFileButton);
}

void MainWindowController::clickUncompressButton()
{
    if (!g_sCurSelectTableInfo.sSelectItems || g_sCurSelectTableInfo.sSelectItems->isEmpty())
        return;
    emptyRebuiltMenu(m_ctrlUncompressMenu);
    m_ctrlUncompressMenu->addMenu(selectionSubmenu(this, m_ctrlUncompressMenu, QStringLiteral("msg.extract"),
                                                   {{"msg.extractDefault", &MainWindowController::uncompresAsDefaultMain},
                                                    {"msg.extractDeskstop", &MainWindowController::uncompresAsDesktopMain},
                                                    {"msg.extract...", &MainWindowController::uncompresAsCustomMain}}));
    popUp(m_ctrlUncompressMenu, m_ctrlUncompressButton);
}

QMenu* MainWindowController::getCompressMenuItem()
{
    return selectionSubmenu(this, m_ctrlCompressMenu, QStringLiteral("msg.compress"),
                            {{"msg.compressDefault", &MainWindowController::compressAsDefaultMain},
                             {"msg.compressDesktop", &MainWindowController::compressAsDesktopMain},
                             {"msg.compress...", &MainWindowController::compressAsCustomMain}});
}

QMenu* MainWindowController::getPackageMenuItem()
{
    return selectionSubmenu(this, m_ctrlCompressMenu, QStringLiteral("msg.package"),
                            {{"msg.packageDefault", &MainWindowController::packageAsDefaultMain},
                             {"msg.packageDesktop", &MainWindowController::packageAsDesktopMain},
                             {"msg.package...", &MainWindowController::packageAsCustomMain}});
}

void MainWindowController::clickCompressButton()
{
    if (!g_sCurSelectTableInfo.sSelectItems || g_sCurSelectTableInfo.sSelectItems->isEmpty())
        return;
    emptyRebuiltMenu(m_ctrlCompressMenu);
    m_ctrlCompressMenu->addMenu(getCompressMenuItem());
    m_ctrlCompressMenu->addMenu(getPackageMenuItem());
    popUp(m_ctrlCompressMenu, m_ctrlCompressButton);
}

std::optional<QStringList> MainWindowController::selectedPaths() const
{
    if (!g_sCurSelectTableInfo.isUserSelectTableItems())
        return std::nullopt;
    QStringList paths;
    globalGetFileFromTreeItem(*g_sCurSelectTableInfo.sSelectItems, paths);
    return paths;
}

namespace {

// The paths are taken at the click: what the user chose then is what the launcher gets, also where it
// waits for a job of a moment first (the launchers wait themselves).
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
