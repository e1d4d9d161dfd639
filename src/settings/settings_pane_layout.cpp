#include "settings/settings_pane_layout.h"

#include "model/strings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QStringList>
#include <QVBoxLayout>

namespace settings_layout {

QString msg(const char* key)
{
    return localizedString(QString::fromLatin1(key));
}

QVBoxLayout* paneLayout(QWidget* pane)
{
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(24, 18, 24, 12);
    layout->setSpacing(6);
    return layout;
}

QLabel* sectionTitle(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QLabel* noteLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QCheckBox* checkBox(const QString& text, bool checked, QWidget* parent)
{
    auto* box = new QCheckBox(text, parent);
    box->setChecked(checked);
    return box;
}

QComboBox* popup(const QStringList& titles, int selected, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    fillPopup(box, titles, selected);
    return box;
}

void fillPopup(QComboBox* box, const QStringList& titles, int selected)
{
    const QSignalBlocker quiet(box);
    box->clear();
    box->addItems(titles);
    box->setCurrentIndex(selected);
}

}  // namespace settings_layout
