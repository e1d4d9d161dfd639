#include "operations/declined_passwords.h"

#include <QDir>

quint64 DeclinedPasswords::mark() const
{
    QMutexLocker lock(&m_mutex);
    return m_declines;
}

void DeclinedPasswords::noteDeclined(const QString& archivePath)
{
    if (archivePath.isEmpty())
        return;
    QMutexLocker lock(&m_mutex);
    m_lastDecline.insert(QDir::cleanPath(archivePath), ++m_declines);
}

bool DeclinedPasswords::declinedSince(const QString& archivePath, quint64 mark) const
{
    if (archivePath.isEmpty())
        return false;
    QMutexLocker lock(&m_mutex);
    return m_lastDecline.value(QDir::cleanPath(archivePath), 0) > mark;
}

DeclinedPasswords& g_sDeclinedPasswords()
{
    static DeclinedPasswords record;
    return record;
}
