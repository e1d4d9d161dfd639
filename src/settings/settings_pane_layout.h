#pragma once

// Small pieces every settings pane lays out the same way, so that the panes look alike.

#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace settings_layout {

// The localized text of a "msg." key.
QString msg(const char* key);

// The pane's outer layout: the margins and spacing of every pane.
QVBoxLayout* paneLayout(QWidget* pane);

// A bold heading over a group of controls.
QLabel* sectionTitle(const QString& text, QWidget* parent);

// A wrapped, dimmed line that explains the controls near it.
QLabel* noteLabel(const QString& text, QWidget* parent);

QCheckBox* checkBox(const QString& text, bool checked, QWidget* parent);

// A pop-up of the given titles, index i for the i-th, with the item at `selected` chosen.
QComboBox* popup(const QStringList& titles, int selected, QWidget* parent);

// Fills `box` again without sending a choice.
void fillPopup(QComboBox* box, const QStringList& titles, int selected);

}  // namespace settings_layout
