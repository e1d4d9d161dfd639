#include "shell/pane_placeholder.h"

#include "model/strings.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

PanePlaceholder::PanePlaceholder(Kind kind, QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    setBackgroundRole(kind == Centre ? QPalette::Base : QPalette::Window);
}

SettingsPlaceholder::SettingsPlaceholder(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(localizedString(QStringLiteral("msg.toolbarSettings")));
    auto* label = new QLabel(localizedString(QStringLiteral("msg.toolbarSettings")), this);
    label->setTextFormat(Qt::PlainText);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(localizedString(QStringLiteral("msg.ok")), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(buttons);
    resize(480, 320);
}
