#pragma once

#include <QWidget>

// Stands where a pane goes until the pane's own widget exists.
class PanePlaceholder : public QWidget {
    Q_OBJECT
public:
    enum Kind { Side, Centre };
    explicit PanePlaceholder(Kind kind, QWidget* parent = nullptr);
};
