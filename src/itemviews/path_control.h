#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

class QHBoxLayout;
class QToolButton;

// The path control above the outline: a breadcrumb of one button per "/"-separated component of its
// value, each titled with its component. An item's location is the value up to and including its
// component, so a click hands back exactly a prefix of the value written.
class PathControl : public QWidget {
    Q_OBJECT
public:
    explicit PathControl(QWidget* parent = nullptr);

    void setStringValue(const QString& value);
    const QString& stringValue() const { return m_value; }

    int itemCount() const { return int(m_items.size()); }
    QString itemTitle(int index) const;
    // The value up to and including the item's component; empty outside the items.
    QString itemLocation(int index) const;
    void setItemImage(int index, const QIcon& icon);
    QIcon itemImage(int index) const;
    QToolButton* itemButton(int index) const;

signals:
    // A click on an item, with its location.
    void itemClicked(int index, const QString& location);

private:
    struct Item {
        QString title;
        QString location;
        QToolButton* button = nullptr;
    };
    QString m_value;
    std::vector<Item> m_items;
    QHBoxLayout* m_layout = nullptr;
};
