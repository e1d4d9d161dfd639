/*
 * Shows one file-name field: a name set beforehand is copied in when the view loads, and
 * getFileName returns whatever the field holds at that moment.
 */
#include "shell/save_name_view_controller.h"

#include <QLineEdit>
#include <QVBoxLayout>

SaveNameViewController::SaveNameViewController(QWidget* parent)
    : LoadableView(parent), m_ctrlNameText(new QLineEdit(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_ctrlNameText);
}

QString SaveNameViewController::getFileName() const
{
    return m_ctrlNameText->text();
}

void SaveNameViewController::viewDidLoad()
{
    m_ctrlNameText->setText(m_strFileName);
}
