#pragma once

#include <QImage>
#include <QWidget>

// Shows one picture centred, scaled down to fit the view with its proportions kept, never scaled up.
class ImageView : public QWidget {
    Q_OBJECT
public:
    explicit ImageView(QWidget* parent = nullptr);
    void setImage(const QImage& image);
    const QImage& image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
};
