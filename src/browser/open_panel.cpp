#include "browser/open_panel.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include <algorithm>

OpenPanel::OpenPanel(const QString& strPrompt, QWidget* parent) : QFileDialog(parent), m_strPrompt(strPrompt)
{
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::ReadOnly);
    setFileMode(QFileDialog::ExistingFiles);
    setAcceptMode(QFileDialog::AcceptOpen);
    setViewMode(QFileDialog::Detail);
    keepPrompt();
    // The dialog relabels its button on every change of the typed name, the selection, the current item
    // and the folder; these connections come after its own and put the prompt back.
    if (auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        connect(name, &QLineEdit::textChanged, this, &OpenPanel::keepPrompt);
    for (const char* viewName : {"listView", "treeView"})
        if (auto* view = findChild<QAbstractItemView*>(QLatin1String(viewName)))
            connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this, &OpenPanel::keepPrompt);
    connect(this, &QFileDialog::currentChanged, this, &OpenPanel::keepPrompt);
    connect(this, &QFileDialog::directoryEntered, this, &OpenPanel::keepPrompt);
    // Columns follow the names of each folder as it is read.
    if (auto* model = findChild<QFileSystemModel*>())
        connect(model, &QFileSystemModel::directoryLoaded, this, [this] { QTimer::singleShot(0, this, &OpenPanel::fitColumns); });
}

void OpenPanel::keepPrompt()
{
    setLabelText(QFileDialog::Accept, m_strPrompt);
}

void OpenPanel::fitColumns()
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

bool OpenPanel::enterTypedFolder()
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

void OpenPanel::choose(const QStringList& files)
{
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

void OpenPanel::accept()
{
    if (enterTypedFolder())
        return;
    const QStringList files = selectedFiles();
    const auto isFolder = [](const QString& path) { return QFileInfo(path).isDir(); };
    const auto exists = [](const QString& path) { return QFileInfo::exists(path); };
    if (!std::any_of(files.begin(), files.end(), isFolder) || !std::all_of(files.begin(), files.end(), exists)) {
        // Files alone, or a name that does not exist: the dialog's own checks and answer.
        QFileDialog::accept();
        return;
    }
    choose(files);
}
