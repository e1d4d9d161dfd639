#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The items an operation could not handle (an entry of a damaged archive, a file of a dropped folder
// that could not be copied), and those it left out on purpose (a link that leads out of the
// destination), each with the reason, so that the window can list them.

struct ItemProblem {
    QString strName;  // the item as the user knows it; empty for the archive or the job as a whole
    QString strReason;
    bool bLeftOut = false;  // refused on purpose rather than failed

    // One line of the list: "name: reason", or the reason alone when it names the item already or
    // no item is named.
    QString line() const;
};

// Bounded: the first kItemProblemLimit problems in the order they happened, and how many there were.
class ItemProblems {
public:
    static constexpr qsizetype kItemProblemLimit = 300;

    void append(const ItemProblem& problem);
    void append(const ItemProblems& other);

    const QList<ItemProblem>& items() const { return m_items; }
    quint64 total() const { return m_total; }
    bool isEmpty() const { return m_total == 0; }
    // Whether any problem kept is a failure rather than an item left out on purpose.
    bool hasFailures() const;
    // The lines of the list: failures first, then the items left out, each with its reason; then, when
    // more happened than are kept, a line that says how many more.
    QStringList lines() const;

private:
    QList<ItemProblem> m_items;
    quint64 m_total = 0;
};
