/*
 * Stores only non-empty texts; empty ones share one static empty string.
 */
#include "model/row_text.h"

RowText::RowText(const QString& text)
{
    if (!text.isEmpty())
        m_data = new Data(text);
}

const QString& RowText::toString() const
{
    static const QString empty;
    return m_data ? m_data->text : empty;
}
