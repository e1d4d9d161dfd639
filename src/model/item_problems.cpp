/*
 * Builds the problem list an operation reports. Each append raises the total but keeps the problem
 * only while fewer than the limit are kept. lines() turns the kept problems into text and tallies
 * the rest.
 */
#include "model/item_problems.h"

#include "model/strings.h"

QString ItemProblem::line() const
{
    // E.g. name "a.txt" with reason "a.txt: denied" gives the reason alone.
    if (strName.isEmpty() || strReason.contains(strName))
        return strReason;
    if (strReason.isEmpty())
        return strName;
    return strName + QStringLiteral(": ") + strReason;
}

void ItemProblems::append(const ItemProblem& problem)
{
    ++m_total;
    if (m_items.size() < kItemProblemLimit)
        m_items.append(problem);
}

void ItemProblems::append(const ItemProblems& other)
{
    for (const ItemProblem& problem : other.m_items)
        if (m_items.size() < kItemProblemLimit)
            m_items.append(problem);
    // The totals add up in full even once the list is full, so the count of the rest stays exact.
    m_total += other.m_total;
}

bool ItemProblems::hasFailures() const
{
    for (const ItemProblem& problem : m_items)
        if (!problem.bLeftOut)
            return true;
    return false;
}

QStringList ItemProblems::lines() const
{
    QStringList failed;
    QStringList leftOut;
    for (const ItemProblem& problem : m_items) {
        if (problem.bLeftOut)
            leftOut << localizedString(QStringLiteral("msg.itemLeftOut")).arg(problem.line());
        else
            failed << problem.line();
    }
    QStringList lines = failed + leftOut;
    // E.g. 305 problems with 300 kept add one line for 5 more.
    if (m_total > quint64(m_items.size()))
        lines << localizedString(QStringLiteral("msg.moreItemProblems")).arg(m_total - quint64(m_items.size()));
    return lines;
}
