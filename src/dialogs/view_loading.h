#pragma once

#include <QWidget>

// A view whose controls take their stored inputs once, when it is first shown (or loaded on demand):
// inputs set before that reach the controls, inputs set after it do not. Subclasses fill their controls
// in viewDidLoad.
class LoadableView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    void loadViewIfNeeded()
    {
        if (m_loaded)
            return;
        m_loaded = true;
        viewDidLoad();
    }
    bool isViewLoaded() const { return m_loaded; }

protected:
    virtual void viewDidLoad() {}
    void showEvent(QShowEvent* event) override
    {
        loadViewIfNeeded();
        QWidget::showEvent(event);
    }

private:
    bool m_loaded = false;
};
