#include "browser/open_panel.h"

#include <QAbstractItemView>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QUrl>

#include <algorithm>

OpenPanel::OpenPanel(const QString& strPrompt, QWidget* parent) : QFileDialog(parent), m_strPrompt(strPrompt)
{
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::ReadOnly);
    setFileMode(QFileDialog::ExistingFiles);
    setAcceptMode(QFileDialog::AcceptOpen);
    keepPrompt();
    // The dialog relabels its button on every change of the typed name, the selection, the current item
    // and the folder; these connections come after its own and put the prompt back.
    if (auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        connect(name, &QLineEdit::textChanged, this, &OpenPanel::keepPrompt);
    if (auto* view = findChild<QAbstractItemView*>(QStringLiteral("listView")))
        connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this, &OpenPanel::keepPrompt);
    connect(this, &QFileDialog::currentChanged, this, &OpenPanel::keepPrompt);
    connect(this, &QFileDialog::directoryEntered, this, &OpenPanel::keepPrompt);
}

void OpenPanel::keepPrompt()
{
    setLabelText(QFileDialog::Accept, m_strPrompt);
}

void OpenPanel::accept()
{
    const QStringList files = selectedFiles();
    const auto isFolder = [](const QString& path) { return QFileInfo(path).isDir(); };
    const auto exists = [](const QString& path) { return QFileInfo::exists(path); };
    if (!std::any_of(files.begin(), files.end(), isFolder) || !std::all_of(files.begin(), files.end(), exists)) {
        // Files alone, or a name that does not exist: the dialog's own checks and answer.
        QFileDialog::accept();
        return;
    }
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
