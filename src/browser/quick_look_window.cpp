/*
 * A separate top-level window that stacks four centred, plain-text labels for an item's icon,
 * name, kind and size. showPath fills them from the file queries and sets the title to the name.
 * The accessor methods read the texts back.
 */
#include "browser/quick_look_window.h"

#include "browser/outline_model.h"
#include "services/file_icons.h"
#include "services/file_kind.h"
#include "services/file_queries.h"
#include "services/path_strings.h"

#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QLabel* plainLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

}  // namespace

QuickLookWindow::QuickLookWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    auto* layout = new QVBoxLayout(this);
    m_icon = plainLabel(this);
    m_name = plainLabel(this);
    m_kind = plainLabel(this);
    m_size = plainLabel(this);
    // Stretch 1 gives the icon label all the extra height.
    layout->addWidget(m_icon, 1);
    layout->addWidget(m_name);
    layout->addWidget(m_kind);
    layout->addWidget(m_size);
    resize(360, 320);
}

void QuickLookWindow::showPath(const QString& strPath)
{
    m_path = strPath;
    // An empty or non-local path clears every label and the title, but it is still stored in
    // m_path.
    const bool exists = !strPath.isEmpty() && globalIsLocalPath(strPath);
    m_icon->setPixmap(exists ? globalGetFileIcon(strPath).pixmap(128, 128) : QPixmap());
    m_name->setText(exists ? globalGetNameOfFilePath(strPath) : QString());
    m_kind->setText(exists ? globalGetTypeDescription(strPath) : QString());
    QString size;
    // Folders get no size; a file's byte count is formatted by globalConvertSize.
    if (exists && !globalIsLocalDirectoryPath(strPath))
        size = globalConvertSize(QFileInfo(strPath).size());
    m_size->setText(size);
    setWindowTitle(m_name->text());
}

QString QuickLookWindow::kindText() const { return m_kind->text(); }
QString QuickLookWindow::sizeText() const { return m_size->text(); }
QString QuickLookWindow::nameText() const { return m_name->text(); }
