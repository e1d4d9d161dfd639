#pragma once

#include "settings/folder_show_name.h"

#include <QWidget>

#include <array>
#include <utility>

class QDialog;
class QListWidget;
class QPushButton;
class QToolButton;

// The folders the user granted: listed, granted (the user's four folders in one step, any other
// through a panel) and withdrawn. Grants live in the grant store only; every change goes there at
// once. Shown as a settings tab, and as a sheet (with its close button) when an operation lacks
// access to a folder.
class FileAccessController : public QWidget {
    Q_OBJECT
public:
    explicit FileAccessController(bool bShowCloseButton = false, QWidget* parent = nullptr);

    QPushButton* m_ctrlHomeButton = nullptr;
    QPushButton* m_ctrlDesktopButton = nullptr;
    QPushButton* m_ctrlDownloadsButton = nullptr;
    QPushButton* m_ctrlDocumentsButton = nullptr;
    QListWidget* m_ctrlAccessTable = nullptr;  // one row per grant, in the order granted
    QToolButton* m_ctrlAddButton = nullptr;
    QToolButton* m_ctrlRemoveButton = nullptr;
    QPushButton* m_ctrlCloseButton = nullptr;

    const UserFolders& userFolders() const { return m_sUserFolders; }
    // The granted folder of each row, top to bottom.
    QStringList rowPaths() const;

    void clickAddButton();
    void clickRemoveButton();

signals:
    void closeRequested();

private:
    // The four user folders' buttons with their folders, home first.
    std::array<std::pair<QPushButton*, QString>, 4> userFolderButtons() const;
    void initData();
    // Each user folder's button is enabled while the folder cannot be read and written.
    void checkUserFolderAccess();
    // The grant panel, limited to the folder when one is given, else free to choose any.
    void addGrandAccessRight(const QString& strDirPath);
    void addAccessPath(const QString& strPath);
    void removeAccessPath(int row);
    void appendRow(const QString& strPath);

    UserFolders m_sUserFolders;
};

// Shows the folder-access pane as a sheet over `parent`, with its close button; returns at once.
QDialog* globalPopupFileAccessSheet(QWidget* parent);
