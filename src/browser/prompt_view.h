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

    // A flat button of this view showing the add image alone (the image name is not used), with the
    // title, the tool tip and the frame given; the action, when given, runs on a click with the button.
    using Action = void (PromptView::*)(QObject* sender);
    QToolButton* createButton(const QString& strText, const QString& strToolTip, const QPoint& sOrigin,
                              const QSize& sFrameSize, const QString& strImageName, Action action = nullptr);
    // A centred, plain-text line of this view in the frame given.
    QLabel* createTextField(const QString& strText, const QPoint& sOrigin, const QSize& sFrameSize);
    // Does nothing: the pane connects the add button to its own handler.
    void clickButton(QObject* sender);

    // The frame around the button, in the view's coordinates (origin at the top left).
    QRectF frameRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void initCtrl();
    void placeControls();
};
