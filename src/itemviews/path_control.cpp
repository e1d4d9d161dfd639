#include "itemviews/path_control.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

PathControl::PathControl(QWidget* parent) : QWidget(parent)
{
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(2, 0, 2, 0);
    m_layout->setSpacing(0);
    m_layout->addStretch(1);
}

void PathControl::setStringValue(const QString& value)
{
    m_value = value;
    m_items.clear();
    // Everything but the final stretch goes: the buttons and the labels between them. A click on a
    // button leads here through the click's own handler, and Qt reads the button again after that
    // handler returns: the old widgets go out of sight now and are deleted once the event loop is back.
    while (m_layout->count() > 1) {
        QLayoutItem* li = m_layout->takeAt(0);
        if (QWidget* widget = li->widget()) {
            widget->hide();
            widget->disconnect(this);
            widget->deleteLater();
        }
        delete li;
    }
    if (value.isEmpty())
        return;
    // A leading "/" is part of the first component's location but makes no item of its own.
    qsizetype start = value.startsWith(u'/') ? 1 : 0;
    while (start <= value.size()) {
        qsizetype slash = value.indexOf(u'/', start);
        if (slash < 0)
            slash = value.size();
        if (slash > start) {
            Item item;
            item.title = value.mid(start, slash - start);
            item.location = value.left(slash);
            item.button = new QToolButton(this);
            // A name is plain text: an "&" in it is no keyboard mnemonic.
            item.button->setText(QString(item.title).replace(u'&', QStringLiteral("&&")));
            item.button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            item.button->setAutoRaise(true);
            const int index = int(m_items.size());
            connect(item.button, &QToolButton::clicked, this,
                    [this, index] { emit itemClicked(index, itemLocation(index)); });
            if (!m_items.empty()) {
                auto* sep = new QLabel(QStringLiteral("›"), this);
                sep->setTextFormat(Qt::PlainText);
                m_layout->insertWidget(m_layout->count() - 1, sep);
            }
            m_layout->insertWidget(m_layout->count() - 1, item.button);
            m_items.push_back(std::move(item));
        }
        start = slash + 1;
    }
}

QString PathControl::itemTitle(int index) const
{
    return index >= 0 && index < itemCount() ? m_items[size_t(index)].title : QString();
}

QString PathControl::itemLocation(int index) const
{
    return index >= 0 && index < itemCount() ? m_items[size_t(index)].location : QString();
}

void PathControl::setItemImage(int index, const QIcon& icon)
{
    if (index >= 0 && index < itemCount())
        m_items[size_t(index)].button->setIcon(icon);
}

QIcon PathControl::itemImage(int index) const
{
    return index >= 0 && index < itemCount() ? m_items[size_t(index)].button->icon() : QIcon();
}

QToolButton* PathControl::itemButton(int index) const
{
    return index >= 0 && index < itemCount() ? m_items[size_t(index)].button : nullptr;
}
