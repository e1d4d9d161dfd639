#include "dialogs/open_panel_ex.h"

#include "dialogs/alerts.h"
#include "dialogs/sheet_placement.h"
#include "model/strings.h"
#include "services/access_check.h"
#include "services/access_verification.h"
#include "services/bookmark_manager.h"
#include "services/dispatch.h"
#include "services/file_queries.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include <algorithm>

OpenPanelEx::OpenPanelEx(QWidget* parent) : QFileDialog(parent)
{
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptOpen);
    setViewMode(QFileDialog::Detail);
    updateMode();
    // The dialog relabels its button on every change of the typed name, the selection, the current item
    // and the folder; these connections come after its own and put the prompt back.
    if (auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        connect(name, &QLineEdit::textChanged, this, &OpenPanelEx::keepPrompt);
    for (const char* viewName : {"listView", "treeView"})
        if (auto* view = findChild<QAbstractItemView*>(QLatin1String(viewName)))
            connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this, &OpenPanelEx::keepPrompt);
    connect(this, &QFileDialog::currentChanged, this, &OpenPanelEx::keepPrompt);
    connect(this, &QFileDialog::directoryEntered, this, &OpenPanelEx::keepPrompt);
    // Columns follow the names of each folder as it is read.
    if (auto* model = findChild<QFileSystemModel*>())
        connect(model, &QFileSystemModel::directoryLoaded, this,
                [this] { QTimer::singleShot(0, this, &OpenPanelEx::fitColumns); });
}

void OpenPanelEx::fitColumns()
{
    auto* tree = findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!tree)
        return;
    // The name column takes what its longest name needs, within the view; the others their contents.
    for (int column = 1; column < tree->model()->columnCount(tree->rootIndex()); ++column)
        tree->resizeColumnToContents(column);
    tree->resizeColumnToContents(0);
    int others = 0;
    for (int column = 1; column < tree->header()->count(); ++column)
        others += tree->header()->isSectionHidden(column) ? 0 : tree->columnWidth(column);
    const int room = tree->viewport()->width() - others;
    if (room > 0 && tree->columnWidth(0) > room)
        tree->setColumnWidth(0, std::max(room, tree->header()->minimumSectionSize() * 4));
}

bool OpenPanelEx::enterTypedFolder()
{
    auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!name)
        return false;
    QString typed = name->text().trimmed();
    // Names that a selection writes into the field never hold a "/": a path there was typed.
    if (typed.isEmpty() || (!typed.contains(u'/') && !typed.startsWith(u'~')))
        return false;
    if (typed.startsWith(u'"') && typed.endsWith(u'"') && typed.count(u'"') == 2)
        typed = typed.mid(1, typed.size() - 2);
    if (typed.startsWith(u'~'))
        typed = QDir::homePath() + typed.mid(1);
    const QString path = QDir::cleanPath(QDir(directory()).absoluteFilePath(typed));
    if (!QFileInfo(path).isDir())
        return false;
    setDirectory(path);
    name->clear();
    return true;
}

void OpenPanelEx::choose(const QStringList& files)
{
    m_chosen = files;
    QList<QUrl> urls;
    for (const QString& path : files)
        urls.append(QUrl::fromLocalFile(path));
    if (files.size() == 1) {
        emit fileSelected(files.first());
        emit urlSelected(urls.first());
    }
    emit filesSelected(files);
    emit urlsSelected(urls);
    QDialog::accept();
}

void OpenPanelEx::setCanChooseFiles(bool can)
{
    m_canChooseFiles = can;
    updateMode();
}

void OpenPanelEx::setCanChooseDirectories(bool can)
{
    m_canChooseDirectories = can;
    updateMode();
}

void OpenPanelEx::setAllowsMultipleSelection(bool allows)
{
    m_multiple = allows;
    updateMode();
}

void OpenPanelEx::setCanCreateDirectories(bool can)
{
    // The read-only dialog offers no "new folder" (nor renaming or deleting in its list).
    setOption(QFileDialog::ReadOnly, !can);
}

void OpenPanelEx::setPrompt(const QString& strPrompt)
{
    m_strPrompt = strPrompt;
    // The title names what the panel is for, in the words of its button, instead of the plain
    // dialog's "Find Directory".
    if (!strPrompt.isEmpty())
        setWindowTitle(strPrompt);
    keepPrompt();
}

void OpenPanelEx::setMessage(const QString& strMessage)
{
    auto* label = findChild<QLabel*>(QStringLiteral("panelMessage"));
    if (!label) {
        auto* grid = qobject_cast<QGridLayout*>(layout());
        if (!grid || strMessage.isEmpty())
            return;
        label = new QLabel(this);
        label->setObjectName(QStringLiteral("panelMessage"));
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        grid->addWidget(label, grid->rowCount(), 0, 1, grid->columnCount());
    }
    label->setText(strMessage);
    label->setVisible(!strMessage.isEmpty());
}

void OpenPanelEx::setDirectoryPath(const QString& strPath)
{
    if (strPath.isEmpty())
        return;
    // A folder that is gone (or a Desktop that was never made) opens its nearest existing parent, not
    // wherever the process happens to run.
    QString path = QDir::cleanPath(strPath);
    while (!QFileInfo(path).isDir() && !QDir(path).isRoot() && path.contains(u'/'))
        path = QFileInfo(path).path();
    setDirectory(QFileInfo(path).isDir() ? path : QDir::homePath());
}

void OpenPanelEx::updateMode()
{
    if (m_canChooseDirectories && !m_canChooseFiles) {
        setFileMode(QFileDialog::Directory);
        setOption(QFileDialog::ShowDirsOnly, true);
    } else {
        setOption(QFileDialog::ShowDirsOnly, false);
        setFileMode(m_multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }
    keepPrompt();
}

void OpenPanelEx::keepPrompt()
{
    if (!m_strPrompt.isEmpty())
        setLabelText(QFileDialog::Accept, m_strPrompt);
}

QStringList OpenPanelEx::chosenPaths() const
{
    return m_chosen;
}

bool OpenPanelEx::isChoosable(const QString& strPath) const
{
    const QString path = QDir::cleanPath(strPath);
    if (!m_strOnlyAllowPath.isEmpty() && path != QDir::cleanPath(m_strOnlyAllowPath))
        return false;
    return !m_shouldEnable || m_shouldEnable(path);
}

void OpenPanelEx::accept()
{
    // In a folder panel a typed folder path is the choice; where files can be chosen it is entered.
    if (m_canChooseFiles && enterTypedFolder())
        return;
    QStringList files = selectedFiles();
    for (QString& path : files)
        path = QDir::cleanPath(path);
    const auto isFolder = [](const QString& path) { return QFileInfo(path).isDir(); };
    const auto exists = [](const QString& path) { return QFileInfo::exists(path); };
    const bool allExist = std::all_of(files.begin(), files.end(), exists);
    if (allExist && !files.isEmpty()
        && !std::all_of(files.begin(), files.end(), [this](const QString& p) { return isChoosable(p); })) {
        QApplication::beep();
        return;
    }
    const bool mixed = m_canChooseFiles && m_canChooseDirectories;
    if (!mixed || !std::any_of(files.begin(), files.end(), isFolder) || !allExist) {
        // One kind only, or a name that does not exist: the dialog's own checks and answer.
        m_chosen = files;
        QFileDialog::accept();
        if (result() != QDialog::Accepted)
            m_chosen.clear();
        return;
    }
    // Files and folders together: the selected folders are the choice, not places to enter.
    choose(files);
}

bool OpenPanelEx::isHaveAccessPermission(QWidget* sWindow, bool bFailPopupAlert, ReadWriteAccess iAccessRight) const
{
    if (m_chosen.isEmpty())
        return false;
    const QString path = m_chosen.first();
    // A choice that is gone since (removed or renamed while the panel was up) can be used for nothing.
    const bool gone = !QFileInfo::exists(path);
    if (!gone && !globalIsLocalDirectoryPath(path))
        return true;  // a chosen file passes as it is
    if (!gone && globalCheckAccessPermission(path, iAccessRight))
        return true;
    if (bFailPopupAlert) {
        QPointer<QWidget> window(sWindow);
        // A choice that is gone is named as gone.
        const QString text = gone ? (path + localizedString(QStringLiteral("msg.folderNotExistInfo"))).trimmed()
                                  : globalDirNoWritePermissionText(path);
        mainTaskAsync([window, text] { globalPopupAlertMessageInSheetModal(window, text); });
    }
    return false;
}

void OpenPanelEx::SaveToBookMark() const
{
    if (m_chosen.isEmpty())
        return;
    QList<QUrl> urls;
    for (const QString& path : m_chosen)
        urls.append(QUrl::fromLocalFile(path));
    BookmarkManager::share().storeBookmark(urls);
}

void OpenPanelEx::showEvent(QShowEvent* event)
{
    QFileDialog::showEvent(event);
    if (!m_displayArea || !m_displayArea->isVisible())
        return;
    // Top edge at the top of the view, centred across it.
    placeOverView(this, m_displayArea);
}
