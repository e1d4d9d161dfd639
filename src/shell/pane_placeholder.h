#pragma once

#include <QDialog>
#include <QWidget>

// Stands where a pane goes until the pane's own widget exists.
class PanePlaceholder : public QWidget {
    Q_OBJECT
public:
    enum Kind { Side, Centre };
    explicit PanePlaceholder(Kind kind, QWidget* parent = nullptr);
};

// Stands for the settings window until it exists: a sheet with a Close button.
class SettingsPlaceholder : public QDialog {
    Q_OBJECT
public:
    explicit SettingsPlaceholder(QWidget* parent = nullptr);
};
