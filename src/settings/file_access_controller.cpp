/*
 * Builds the folder-access pane: four quick-grant buttons for the user's standard folders, a list
 * of granted folders, and add and remove buttons. All of them read and write the store returned by
 * folderGrantStore. Each list row shows a name from getShowName and keeps the full path under
 * kPathRole, which rowPaths and removal read back. Granting goes through addGrandAccessRight,
 * which runs the folder panel, and then addAccessPath, which stores the grant, checks it was kept
 * and lists it. globalPopupFileAccessSheet wraps the same pane in a sheet that deletes itself on
 * close and shows the pane's close button.
 */
#include "settings/file_access_controller.h"

#include "dialogs/alerts.h"
#include "dialogs/sheet_placement.h"
#include "services/access_check.h"
#include "services/file_icons.h"
#include "services/path_strings.h"
#include "settings/folder_grant_store.h"
#include "settings/settings_folder_panel.h"
#include "settings/settings_pane_layout.h"

#include <QDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace settings_layout;

namespace {

// The row data role that holds the full path, because the visible text may be shortened to "~/…"
// or replaced by a folder's name.
constexpr int kPathRole = Qt::UserRole;

// Every row and button stands for a folder, also one that is gone or not made yet, which the
// icon of its path would show as a plain file.
QIcon folderIcon()
{
    return globalGetIconForFileType(QStringLiteral("inode/directory"));
}

// The theme's icon of a standard folder ("user-home"), else the plain folder icon.
QPushButton* folderButton(const QString& text, const char* themeIcon, QWidget* parent)
{
    // QIcon::fromTheme uses the plain folder icon when the theme has no icon of that name.
    auto* button = new QPushButton(QIcon::fromTheme(QString::fromLatin1(themeIcon), folderIcon()), text, parent);
    button->setIconSize(QSize(20, 20));
    return button;
}

QToolButton* listButton(const char* iconName, const QString& fallbackText, const QString& tip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    const QIcon icon = QIcon::fromTheme(QString::fromLatin1(iconName));
    // Without a theme icon the button shows the fallback text (+ or −), so it is never blank.
    if (icon.isNull())
        button->setText(fallbackText);
    else
        button->setIcon(icon);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    return button;
}

}  // namespace

// The user's folders are read once here, and the rows and buttons use these paths for the whole
// life of the pane.
FileAccessController::FileAccessController(bool bShowCloseButton, QWidget* parent)
    : QWidget(parent), m_sUserFolders(UserFolders::current())
{
    QVBoxLayout* layout = paneLayout(this);
    layout->addWidget(noteLabel(msg("msg.settingsFolderAccessNote"), this));
    layout->addSpacing(8);

    layout->addWidget(sectionTitle(msg("msg.settingsGrantUserFolders"), this));
    auto* quick = new QHBoxLayout;
    m_ctrlHomeButton = folderButton(msg("msg.homeFolder"), "user-home", this);
    m_ctrlDesktopButton = folderButton(msg("msg.desktopFolder"), "user-desktop", this);
    m_ctrlDownloadsButton = folderButton(msg("msg.downloadFolder"), "folder-download", this);
    m_ctrlDocumentsButton = folderButton(msg("msg.documentsFolder"), "folder-documents", this);
    for (const auto& [button, path] : userFolderButtons()) {
        quick->addWidget(button);
        // Copies the path into the lambda, because the array from userFolderButtons is a temporary
        // that ends with the loop.
        connect(button, &QPushButton::clicked, this, [this, path = path] { addGrandAccessRight(path); });
    }
    quick->addStretch(1);
    layout->addLayout(quick);
    layout->addSpacing(10);

    layout->addWidget(sectionTitle(msg("msg.settingsGrantedFolders"), this));
    m_ctrlAccessTable = new QListWidget(this);
    m_ctrlAccessTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_ctrlAccessTable->setIconSize(QSize(20, 20));
    m_ctrlAccessTable->setUniformItemSizes(true);
    layout->addWidget(m_ctrlAccessTable, 1);

    auto* bar = new QHBoxLayout;
    bar->setSpacing(0);
    m_ctrlAddButton = listButton("list-add", QStringLiteral("+"), msg("msg.settingsAddFolder"), this);
    m_ctrlRemoveButton = listButton("list-remove", QStringLiteral("\u2212"), msg("msg.settingsRemoveFolder"), this);
    bar->addWidget(m_ctrlAddButton);
    bar->addWidget(m_ctrlRemoveButton);
    bar->addStretch(1);
    m_ctrlCloseButton = new QPushButton(msg("msg.close"), this);
    // The close button is always created, but it is shown and made default only when the pane is
    // used as a sheet.
    m_ctrlCloseButton->setVisible(bShowCloseButton);
    m_ctrlCloseButton->setDefault(bShowCloseButton);
    bar->addWidget(m_ctrlCloseButton);
    layout->addLayout(bar);

    connect(m_ctrlAddButton, &QToolButton::clicked, this, &FileAccessController::clickAddButton);
    connect(m_ctrlRemoveButton, &QToolButton::clicked, this, &FileAccessController::clickRemoveButton);
    connect(m_ctrlCloseButton, &QPushButton::clicked, this, &FileAccessController::closeRequested);
    connect(m_ctrlAccessTable, &QListWidget::itemSelectionChanged, this,
            [this] { m_ctrlRemoveButton->setEnabled(!m_ctrlAccessTable->selectedItems().isEmpty()); });
    m_ctrlRemoveButton->setEnabled(false);
    // Focus given to the pane goes to the list.
    setFocusProxy(m_ctrlAccessTable);

    initData();
}

std::array<std::pair<QPushButton*, QString>, 4> FileAccessController::userFolderButtons() const
{
    return {{
        {m_ctrlHomeButton, m_sUserFolders.strHome},
        {m_ctrlDesktopButton, m_sUserFolders.strDesktop},
        {m_ctrlDownloadsButton, m_sUserFolders.strDownloads},
        {m_ctrlDocumentsButton, m_sUserFolders.strDocuments},
    }};
}

QStringList FileAccessController::rowPaths() const
{
    QStringList paths;
    for (int row = 0; row < m_ctrlAccessTable->count(); ++row)
        paths.append(m_ctrlAccessTable->item(row)->data(kPathRole).toString());
    return paths;
}

void FileAccessController::initData()
{
    // The rows take the store's order, which is the order the grants were made.
    for (const QString& path : folderGrantStore().grantedFolders())
        appendRow(path);
    // Evaluated at once, also with no grants: the buttons then say from the start which of the
    // user's folders still need one.
    checkUserFolderAccess();
}

void FileAccessController::checkUserFolderAccess()
{
    for (const auto& [button, path] : userFolderButtons()) {
        // A button stays enabled only while its folder lacks read and write access. A usable
        // folder's button is disabled and its tooltip says so; otherwise the tooltip shows the
        // folder's path.
        const bool usable = globalCheckAccessPermission(path, ReadWriteAccess::readAndWrite);
        button->setEnabled(!usable);
        button->setToolTip(usable ? msg("msg.settingsFolderUsable") : path);
    }
}

void FileAccessController::appendRow(const QString& strPath)
{
    // The visible text comes from getShowName, for example /home/u/Music shows as ~/Music. The
    // full path goes into kPathRole and the tooltip.
    auto* item = new QListWidgetItem(folderIcon(), getShowName(strPath, m_sUserFolders));
    item->setData(kPathRole, strPath);
    item->setToolTip(strPath);
    m_ctrlAccessTable->addItem(item);
}

void FileAccessController::addGrandAccessRight(const QString& strDirPath)
{
    SettingsFolderRequest request;
    request.strPrompt = msg("msg.grantPermission");
    // An empty path comes from the add button. The panel then starts at the home folder with no
    // restriction.
    if (strDirPath.isEmpty()) {
        request.strStartFolder = m_sUserFolders.strHome;
    } else {
        // A folder not made yet cannot be shown; its parent shows where it belongs, not the
        // program's current folder, where the panel would open otherwise.
        request.strStartFolder = QFileInfo(strDirPath).isDir() ? strDirPath : QFileInfo(strDirPath).absolutePath();
        // A quick button's folder limits the panel to that folder.
        request.strOnlyAllowPath = strDirPath;
        request.strMessage = globalGetNameOfFilePath(strDirPath) + msg("msg.userChoosefolderAccess");
    }
    // No value means the panel was cancelled, and nothing changes.
    if (const std::optional<QString> chosen = runSettingsFolderPanel(window(), request))
        addAccessPath(*chosen);
}

void FileAccessController::addAccessPath(const QString& strPath)
{
    FolderGrantStore& store = folderGrantStore();
    if (store.hasGrant(strPath)) {
        // Already granted: its row is pointed out, nothing is added.
        const int row = int(rowPaths().indexOf(strPath));
        if (row >= 0)
            m_ctrlAccessTable->setCurrentRow(row);
        return;
    }
    store.storeGrant(strPath);
    // Checked again because the store may refuse a grant. Only a grant that was kept gets a row.
    if (!store.hasGrant(strPath)) {
        globalPopupAlertMessageInSheetModal(window(), msg("msg.grantNotKept"));
        return;
    }
    // The buttons are re-evaluated after each kept grant, just as after each removal.
    checkUserFolderAccess();
    appendRow(strPath);
    // A grant records consent; the folder's permissions still decide, and the user should know
    // now rather than at the next operation.
    if (!globalCheckAccessPermission(strPath, ReadWriteAccess::readAndWrite))
        globalPopupAlertMessageInSheetModal(window(), msg("msg.dirNoWritePermission"));
}

void FileAccessController::clickAddButton()
{
    addGrandAccessRight(QString());
}

void FileAccessController::clickRemoveButton()
{
    // A current row can remain after the selection is cleared, so removal also requires that row
    // to be selected.
    const int row = m_ctrlAccessTable->currentRow();
    if (row >= 0 && m_ctrlAccessTable->item(row) && m_ctrlAccessTable->item(row)->isSelected())
        removeAccessPath(row);
}

void FileAccessController::removeAccessPath(int row)
{
    // The path is read before takeItem removes the row. An empty path skips the store and only
    // drops the row.
    const QString path = m_ctrlAccessTable->item(row)->data(kPathRole).toString();
    if (!path.isEmpty())
        folderGrantStore().removeGrant(path);
    checkUserFolderAccess();
    // takeItem hands ownership of the item back to the caller, so it is deleted here.
    delete m_ctrlAccessTable->takeItem(row);
}

QDialog* globalPopupFileAccessSheet(QWidget* parent)
{
    auto* sheet = new QDialog(parent);
    sheet->setWindowTitle(msg("msg.settingsFolderAccess"));
    // WA_DeleteOnClose frees the sheet and its pane when it closes, so the returned pointer is
    // valid only until then.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    auto* pane = new FileAccessController(true, sheet);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pane);
    // The pane's close button emits closeRequested, which closes the sheet and so deletes it.
    QObject::connect(pane, &FileAccessController::closeRequested, sheet, &QDialog::close);
    sheet->resize(590, 420);
    makeSheetOf(sheet, parent ? parent->window() : nullptr);
    // open() shows the dialog window-modal and returns at once, so the caller does not wait for a
    // result.
    sheet->open();
    return sheet;
}
