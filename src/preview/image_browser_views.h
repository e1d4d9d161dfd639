#pragma once

// The small views the image browser is made of: a scroll area that keeps a smaller document centred, a
// strip with the export format's caption and choice, and one thumbnail of the browser's strip with its
// selection frame.

#include <QAbstractScrollArea>
#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QMouseEvent;

// A scroll area over one document view. A document smaller than the visible area in a direction sits
// in its middle in that direction; a larger one scrolls.
class CenteredClipView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CenteredClipView(QWidget* parent = nullptr);

    // Takes the view over; its size is the document's size.
    void setDocumentView(QWidget* view);
    QWidget* documentView() const { return m_document; }

    // The visible rectangle, in document coordinates, for the one the scroll bars propose: a negative
    // origin in a direction where the document is smaller, so that it shows centred.
    static QRectF constrainBoundsRect(QRectF rect, std::optional<QSizeF> documentSize);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutDocument();

    QWidget* m_document = nullptr;
};

// The export format's caption ("format", right-aligned in a frame) and its choice, side by side at
// fixed frames: both 100 x 18, the caption 2 in from the left edge and the choice starting where the
// caption ends (x 102). Their origin, counted up from the bottom edge, is the height the view was made
// with less 30 (70 for a view 100 high), which puts their top edges 12 below the view's top.
class ExportImageSetView : public QWidget {
    Q_OBJECT
public:
    // The view takes `frame` as its geometry; a layout may make it larger, never smaller, and the
    // controls keep the frames they were given.
    explicit ExportImageSetView(const QRect& frame, QWidget* parent = nullptr);

    QLabel* m_ctrlFormatLabel = nullptr;
    QComboBox* m_ctrlFormatPopUpButton = nullptr;

    // The chosen format as the image writers name it ("png", "jpg", ...).
    QByteArray chosenFormat() const;

private:
    void initCtrl();
};

class CollectionViewImageItem;

// Told when an item is pressed, after the item's own handling of the press.
class CollectionViewImageItemDeletgate {
public:
    virtual ~CollectionViewImageItemDeletgate() = default;
    virtual void didMouseDown(QMouseEvent* sEvent, CollectionViewImageItem* sItem) = 0;
};

// One thumbnail of the strip with its caption below. A selected item's caption gets a rounded blue
// frame and background; the look follows the selection alone.
class CollectionViewImageItem : public QWidget {
    Q_OBJECT
public:
    CollectionViewImageItem(int index, const QString& caption, QWidget* parent = nullptr);

    // The receiver of presses; none by default. It must outlive the item (the strip owns both).
    CollectionViewImageItemDeletgate* delegate = nullptr;

    int index() const { return m_index; }
    void setThumbnail(const QImage& thumbnail);
    bool hasThumbnail() const { return m_hasThumbnail; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    QLabel* textField() const { return m_textField; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void initData();
    void updateSelectionLook();

    int m_index;
    bool m_selected = false;
    bool m_hasThumbnail = false;
    QLabel* m_picture;
    QLabel* m_textField;
};
