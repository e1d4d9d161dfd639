/*
 * Builds the settings panes' common widgets with shared margins, fonts, widths and colours, and
 * looks up their localized texts by key.
 */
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
    // The key is read as Latin-1 and passed to localizedString.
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
    // Plain text format, so a title is never interpreted as rich text.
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
    // Softer than the controls' texts, yet still easy to read.
    QPalette palette = label->palette();
    QColor colour = palette.color(QPalette::WindowText);
    // The text keeps its colour but is drawn at 72 percent opacity.
    colour.setAlphaF(0.72f);
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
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
    // The box widens to fit its longest title, but never goes below the 170-pixel minimum set
    // next.
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Pop-ups in one column line up on both edges, however short their texts.
    box->setMinimumWidth(170);
    fillPopup(box, titles, selected);
    return box;
}

void fillPopup(QComboBox* box, const QStringList& titles, int selected)
{
    // The blocker keeps clear, addItems and setCurrentIndex from emitting currentIndexChanged
    // while the box refills. A selected of -1, as the panes pass for empty pop-ups, leaves no item
    // chosen.
    const QSignalBlocker quiet(box);
    box->clear();
    box->addItems(titles);
    box->setCurrentIndex(selected);
}

}  // namespace settings_layout
