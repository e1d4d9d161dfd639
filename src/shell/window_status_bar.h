#pragma once

#include "model/tree_item.h"

#include <QStatusBar>

class QLabel;

// "3 items selected (4.5 MB)": the count of the selected rows and the size of the files among them
// (folders add no size); empty for no selection.
QString selectionSummaryText(const QList<TreeItemPtr>& items);

// The main window's status bar: the selection's count and size, shown only while the user's setting
// asks for a status bar. How a job ended is told by notifications, sounds and alerts, never here.
class WindowStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit WindowStatusBar(QWidget* parent = nullptr);

    // The user's setting: whether the bar is shown (hidden until it says so).
    void setShownByUser(bool shown) { setVisible(shown); }

    void showSelection(const QList<TreeItemPtr>& items);

    QLabel* selectionLabel() const { return m_selection; }

private:
    QLabel* m_selection;
};
