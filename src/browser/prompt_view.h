#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

// The placeholder of the empty pane: a dashed, rounded frame around an add button, and a line of text
// below it. It takes no drops itself: they pass to the pane's drop zone, which holds it. The pane connects
// the button.
class PromptView : public QWidget {
    Q_OBJECT
public:
    static constexpr int defaultWidth = 210;
    static constexpr int defaultHeight = 220;

    explicit PromptView(QWidget* parent = nullptr);

    QToolButton* m_ctrButton = nullptr;
    QLabel* m_ctrlPromptInfoLabel = nullptr;

    // The frame around the button, in the view's coordinates (origin at the top left).
    QRectF frameRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeControls();
};
